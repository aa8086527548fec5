// The program Quenza: one application object, the desktop toolkit, frmMain.
// The command line's arguments, joined by spaces, name an archive to open.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/frm_main.h"
#include "qt/qt_toolkit.h"

namespace {

// Exit code when there is no display to show the window on.
constexpr int no_display = 3;

bool display_available() {
  auto set = [](const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char **argv) {
  if (!display_available()) {
    std::fprintf(stderr,
                 "Quenza: no display found (DISPLAY and WAYLAND_DISPLAY are not set). "
                 "QT_QPA_PLATFORM=offscreen runs it without a screen.\n");
    return no_display;
  }
  QApplication application(argc, argv);
  application.setApplicationName("Quenza");
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }

  quenza::QtToolkit toolkit;
  quenza::FrmMain main_window(toolkit);
  if (!main_window.load(command_line)) return 1;
  if (main_window.ended()) return 0;
  return application.exec();
}

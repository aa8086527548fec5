// The program Quenza: one application object, the desktop toolkit, frmMain.
// The command line's arguments, joined by spaces, name an archive to open.
#include <QApplication>

#include "app/frm_main.h"
#include "qt/qt_toolkit.h"

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  application.setApplicationName("Quenza");
  std::string command_line;
  for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + std::string(argv[i]);

  quenza::QtToolkit toolkit;
  quenza::FrmMain main_window(toolkit);
  if (!main_window.load(command_line)) return 1;
  if (main_window.ended()) return 0;
  return application.exec();
}

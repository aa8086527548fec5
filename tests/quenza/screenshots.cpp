// Saves PNG screenshots of Quenza under the offscreen platform: the main
// window with a listed archive, the extraction dialog, the About window and
// the help viewer. The archive is made by the real libraries; without their
// run entries the program exits with 77 (skipped).
#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/frm_main.h"
#include "headless/headless_toolkit.h"
#include "qt/qt_toolkit.h"
#include "qt_test_support.h"
#include "system/library_binding.h"

// Qt keeps some allocations until the process ends.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

namespace {

// Exit status of main when either library lacks its entry point, so no PNG is written at all.
constexpr int skipped = 77;

// The parent folders are made first because every sample file sits in a nested "sample" folder.
// The stream is a temporary, so the file is closed when the statement ends.
void write_file(const std::filesystem::path &path, const std::string &content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A sample archive made through the application itself (New, then Add files).
bool make_sample_archive(const std::filesystem::path &folder, const std::string &archive) {
  std::vector<std::string> files;
  std::string text;
  // About 400 lines of text, enough for the longest prefix taken below: file i gets the first 3000
  // + 1500·i bytes, so readme.txt has 3000, notes.md 6000 and data.csv 7500. image.bmp is instead
  // 20000 copies of one byte.
  for (int line = 0; line < 400; ++line) text += "Line " + std::to_string(line) + " of a sample text file.\n";
  const char *names[] = {"readme.txt", "report 2024.txt", "notes.md", "data.csv", "image.bmp"};
  for (int i = 0; i < 5; ++i) {
    std::filesystem::path path = folder / "sample" / names[i];
    write_file(path, i == 4 ? std::string(20000, '\x7f') : text.substr(0, 3000 + 1500 * i));
    files.push_back(path.string());
  }
  quenza::HeadlessToolkit toolkit;
  quenza::FrmMain main(toolkit);
  // An empty name starts the window with no archive open; a failed load ends the sample with
  // false.
  if (!main.load("")) return false;
  quenza::FileDialogResult archive_choice;
  archive_choice.files = {archive};
  archive_choice.title = std::filesystem::path(archive).filename().string();
  // Each dialog answer is queued just before the menu click that asks for it: first the new
  // archive's name for New, then the list of files for Add.
  toolkit.dialog_answers.push_back(archive_choice);
  toolkit.click_menu("mnuFileNew");
  quenza::FileDialogResult chosen;
  chosen.files = files;
  chosen.title = names[0];
  toolkit.dialog_answers.push_back(chosen);
  toolkit.click_menu("zip_add");
  // Success is judged only by the archive file existing after Add.
  return std::filesystem::exists(archive);
}

bool save(QWidget *widget, const QDir &out, const QString &name) {
  QString path = out.filePath(name);
  // grab() paints the widget into a pixmap even on the offscreen platform. Each result is printed
  // and flushed at once, so the log names every picture that failed.
  bool saved = widget->grab().save(path, "PNG");
  std::printf("%s %s\n", saved ? "saved" : "FAILED", path.toLocal8Bit().constData());
  std::fflush(stdout);
  return saved;
}

}  // namespace

int main(int argc, char **argv) {
  // A platform the caller set is kept. The variable must be set before QApplication is built,
  // because the application picks its platform then.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The output folder is the first argument, or "screenshots" under the current folder; mkpath
  // creates it if needed.
  QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::current().filePath("screenshots"));
  out.mkpath(".");

  if (!quenza::library_function_available(false, "Torvik") || !quenza::library_function_available(true, "Untorvik")) {
    std::printf("libtorvik32.so / libuntorvik32.so without Torvik / Untorvik: no screenshots\n");
    return skipped;
  }
  // The work folder is named after the process id and cleared first, so files left by an earlier
  // run with the same id cannot end up in the archive.
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("quenza-screenshots-" + std::to_string(QCoreApplication::applicationPid()));
  std::filesystem::remove_all(work);
  std::string archive = (work / "Sample archive.zip").string();
  if (!make_sample_archive(work, archive)) {
    std::printf("the sample archive could not be made\n");
    return 1;
  }

  bool all_saved = true;
  {
    // Settings are kept in a file inside the work folder, which is deleted at the end.
    quenza::QtToolkit toolkit(QString::fromStdString((work / "settings.ini").string()));
    quenza::FrmMain main(toolkit);
    // Registered before load, so the modal window that load shows is clicked away instead of
    // blocking the run.
    quenza::testing::when_modal_appears([](QWidget *splash) { QTest::mouseClick(splash, Qt::LeftButton); });
    if (!main.load(archive)) return 1;
    // The window is given a fixed rectangle, so every run captures the main window at the same
    // size.
    toolkit.set_window_rect({1000, 1000, 10500, 6000});
    // Rows 3 and 4 are selected so the picture shows a selection. processEvents lets the resize
    // and the selection be painted before grab() runs.
    toolkit.grid().select_rows(3, 4);
    QCoreApplication::processEvents();
    all_saved &= save(toolkit.main_window(), out, "main_window.png");

    // The extraction dialog is modal, so trigger() returns only after it closes. The handler must
    // therefore be registered first; it saves the picture and then presses the button named
    // "cancl".
    quenza::testing::when_modal_appears([&](QWidget *dialog) {
      // Let the folder tree read the disk before the picture is taken.
      QTest::qWait(500);
      all_saved &= save(dialog, out, "extraction_dialog.png");
      QTest::mouseClick(dialog->findChild<QWidget *>("cancl"), Qt::LeftButton);
    });
    toolkit.action("zip_extract")->trigger();

    // The About window is handled the same way: saved, then closed with its button "Command1".
    quenza::testing::when_modal_appears([&](QWidget *about) {
      all_saved &= save(about, out, "about_window.png");
      QTest::mouseClick(about->findChild<QWidget *>("Command1"), Qt::LeftButton);
    });
    toolkit.action("mnuHelpAbout")->trigger();

    // The help viewer is not handled as a modal window. Events are processed so it can appear, and
    // it is saved only when the toolkit returns one.
    toolkit.action("helpcnt")->trigger();
    QCoreApplication::processEvents();
    if (toolkit.help_viewer() != nullptr) all_saved &= save(toolkit.help_viewer(), out, "help_viewer.png");
    // The archive is closed while the toolkit and the main form still exist; both are destroyed at
    // the closing brace.
    main.file_close();
  }
  std::filesystem::remove_all(work);
  // 0 only when every save succeeded.
  return all_saved ? 0 : 1;
}

// The Qt toolkit under the offscreen platform with the recording stand-in
// libraries: menu actions, boxes answered by the test, the listed grid,
// the toolbar toggle and the saved window settings.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "qt/grid_model.h"
#include "qt/qt_toolkit.h"
#include "qt_test_support.h"
#include "quenza_test_support.h"

// Qt keeps some allocations until the process ends.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

namespace quenza {
namespace {

using testing::FakeLibraries;
using testing::listed;
using testing::TempFolder;
using testing::when_modal_appears;

// Each test gets a new QtToolkit whose settings go to an ini file in its own temporary folder, and
// a FrmMain built on that toolkit.
class QtToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The one QApplication has to exist before QtToolkit creates any widget.
    testing::offscreen_application();
    ASSERT_TRUE(fake.loaded());
    settings_file = QString::fromStdString(temp.file("settings.ini"));
    toolkit = std::make_unique<QtToolkit>(settings_file);
    main = std::make_unique<FrmMain>(*toolkit);
  }
  // main is reset before toolkit because it was built on *toolkit and must not outlive it.
  void TearDown() override {
    main.reset();
    toolkit.reset();
  }

  // Start-up; the splash is clicked away as soon as it shows.
  bool start(const std::string &command_line) {
    // The handler is set up before load, so its polling timer is already running when the splash
    // shows as a modal window and can click it away.
    when_modal_appears([](QWidget *splash) {
      EXPECT_EQ(splash->objectName(), "frmSplash");
      QTest::mouseClick(splash, Qt::LeftButton);
    });
    return main->load(command_line);
  }

  TempFolder temp;
  FakeLibraries fake;
  QString settings_file;
  std::unique_ptr<QtToolkit> toolkit;
  std::unique_ptr<FrmMain> main;
};

TEST_F(QtToolkitTest, MenuActionChangesTheStatusText) {
  ASSERT_TRUE(start(""));
  // "Status" is the panel's text straight after start-up, before any command has run.
  EXPECT_EQ(toolkit->status_text(), "Status");
  QAction *refresh = toolkit->action("mnuViewRefresh");
  ASSERT_NE(refresh, nullptr);
  refresh->trigger();
  EXPECT_EQ(toolkit->status_text(), "Ready");
  // The status text is shown in a status bar label named "status", next to a label named "date"
  // that must not be empty.
  auto *panel = toolkit->main_window()->statusBar()->findChild<QLabel *>("status");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), "Ready");
  auto *date = toolkit->main_window()->statusBar()->findChild<QLabel *>("date");
  ASSERT_NE(date, nullptr);
  EXPECT_FALSE(date->text().isEmpty());
}

TEST_F(QtToolkitTest, MenuBarHasAccessKeysChecksAndShortcut) {
  ASSERT_TRUE(start(""));
  QAction *new_item = toolkit->action("mnuFileNew");
  ASSERT_NE(new_item, nullptr);
  EXPECT_EQ(new_item->text(), "&New");
  EXPECT_EQ(new_item->shortcut(), QKeySequence("Ctrl+N"));
  // After a start with an empty command line, level 4 and dirstruct are checked and zip_add is
  // disabled.
  EXPECT_TRUE(toolkit->action("compression(4)")->isChecked());
  EXPECT_TRUE(toolkit->action("dirstruct")->isChecked());
  EXPECT_FALSE(toolkit->action("zip_add")->isEnabled());
  // Choosing a level moves the check mark; Qt's own toggling does not interfere.
  toolkit->action("compression(2)")->trigger();
  EXPECT_TRUE(toolkit->action("compression(2)")->isChecked());
  EXPECT_FALSE(toolkit->action("compression(4)")->isChecked());
  // Triggering the already checked level a second time leaves it checked.
  toolkit->action("compression(2)")->trigger();
  EXPECT_TRUE(toolkit->action("compression(2)")->isChecked());
}

TEST_F(QtToolkitTest, ModalBoxIsAnsweredByTheTest) {
  ASSERT_TRUE(start(""));
  QString shown_text;
  QString shown_title;
  // Capturing by reference works because the box's modal loop runs inside trigger, so both texts
  // are filled in by the time trigger returns.
  when_modal_appears([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    shown_text = box->text();
    shown_title = box->windowTitle();
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    box->button(QMessageBox::Ok)->click();
  });
  toolkit->action("sortascend")->trigger();
  EXPECT_EQ(shown_text, "Sort is currently not available!");
  EXPECT_EQ(shown_title, "Quenza");
}

TEST_F(QtToolkitTest, YesNoBoxAnswerReachesTheCommand) {
  std::string archive = temp.file("doomed.zip");
  testing::write_file(archive, "bytes");
  ASSERT_TRUE(start(archive));
  when_modal_appears([](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    box->button(QMessageBox::No)->click();
  });
  toolkit->action("mnuFileDeleteZIP")->trigger();
  EXPECT_TRUE(std::filesystem::exists(archive));
  // A new handler is needed for each box, since each one stops and deletes its own timer after a
  // single answer.
  when_modal_appears([](QWidget *modal) {
    qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
  });
  toolkit->action("mnuFileDeleteZIP")->trigger();
  EXPECT_FALSE(std::filesystem::exists(archive));
  EXPECT_EQ(toolkit->status_text(), "Closed file!");
}

TEST_F(QtToolkitTest, GridShowsAListedArchive) {
  std::string archive = temp.file("shown.zip");
  // Scripts two kind-21 texts for library 1 in view mode: read.me in docs with method 81, and
  // top.txt with no folder and method 0.
  fake.set_messages(1, 1, "21|" + listed(archive, "docs", "read.me", "81") + "\n21|" + listed(archive, "", "top.txt", "0"));
  ASSERT_TRUE(start(archive));
  auto *view = toolkit->main_window()->findChild<QTableView *>("zipgrid");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  QAbstractItemModel *model = view->model();
  // Model row r is grid row r + 1: the grid's header row is shown as the view's header, so the
  // model holds the blank row and the two entries.
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 9);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "File path");
  EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Ratio");
  EXPECT_EQ(model->index(0, 1).data().toString(), "");
  EXPECT_EQ(model->index(1, 1).data().toString(), "docs");
  EXPECT_EQ(model->index(1, 2).data().toString(), "read.me");
  EXPECT_EQ(model->index(1, 7).data().toString(), "DeflateMax");
  EXPECT_EQ(model->index(2, 2).data().toString(), "top.txt");
  // "60%" is the ratio field that listed always sends, with "%" added.
  EXPECT_EQ(model->index(2, 8).data().toString(), "60%");
  // Column widths are set in twips and divided by twips_per_pixel; column 1 is 2300 twips wide.
  EXPECT_EQ(view->columnWidth(1), 2300 / twips_per_pixel);
  EXPECT_EQ(toolkit->main_window()->windowTitle(), "Quenza - shown.zip");

  // An upwards selection made in the view gives the rows top-down.
  view->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 8)),
                                 QItemSelectionModel::ClearAndSelect);
  // With the current index on the lower row, the grid's row() follows the current index (model row
  // 2, grid row 3) and row_sel holds the other end (grid row 2).
  view->selectionModel()->setCurrentIndex(model->index(2, 0), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(toolkit->grid().row(), 3);
  EXPECT_EQ(toolkit->grid().row_sel(), 2);
}

TEST_F(QtToolkitTest, ToolbarToggleHidesToolbarAndSorterTogether) {
  ASSERT_TRUE(start(""));
  QComboBox *sorter = toolkit->sorter();
  ASSERT_NE(sorter, nullptr);
  EXPECT_EQ(sorter->currentText(), "File Path");
  // The sorter is 1500 twips wide, converted the same way as the grid columns.
  EXPECT_EQ(sorter->width(), 1500 / twips_per_pixel);
  EXPECT_TRUE(sorter->isVisible());
  // A single action hides or shows the toolbar and the sorter together, and also moves the item's
  // check mark.
  toolkit->action("mnuViewToolbar")->trigger();
  EXPECT_FALSE(toolkit->toolbar()->isVisible());
  EXPECT_FALSE(sorter->isVisible());
  EXPECT_FALSE(toolkit->action("mnuViewToolbar")->isChecked());
  toolkit->action("mnuViewToolbar")->trigger();
  EXPECT_TRUE(toolkit->toolbar()->isVisible());
  EXPECT_TRUE(sorter->isVisible());
}

TEST_F(QtToolkitTest, SorterChoiceChecksTheMenuItem) {
  ASSERT_TRUE(start(""));
  // The link works both ways: choosing index 7 in the sorter checks sort_option(7) and unchecks
  // the others, and triggering a menu item moves the sorter to it.
  toolkit->sorter()->setCurrentIndex(7);
  EXPECT_TRUE(toolkit->action("sort_option(7)")->isChecked());
  EXPECT_FALSE(toolkit->action("sort_option(0)")->isChecked());
  toolkit->action("sort_option(3)")->trigger();
  EXPECT_EQ(toolkit->sorter()->currentIndex(), 3);
}

TEST_F(QtToolkitTest, ClosingTheWindowSavesItsPlace) {
  ASSERT_TRUE(start(""));
  // The size is given in twips, and closing the window writes it under Settings in the ini file;
  // for MainLeft only its presence is checked.
  toolkit->set_window_rect({1500, 1200, 9000, 6000});
  toolkit->main_window()->close();
  QSettings saved(settings_file, QSettings::IniFormat);
  EXPECT_EQ(saved.value("Settings/MainWidth").toString(), "9000");
  EXPECT_EQ(saved.value("Settings/MainHeight").toString(), "6000");
  EXPECT_TRUE(saved.contains("Settings/MainLeft"));
}

TEST_F(QtToolkitTest, ExtractionDialogOkExtractsIntoTheShownFolder) {
  std::string archive = temp.file("pack.zip");
  fake.set_messages(1, 1, "21|" + listed(archive, "", "one.txt"));
  ASSERT_TRUE(start(archive));
  QString caption;
  // The caption is expected to begin with a space, " Quenza".
  when_modal_appears([&](QWidget *dialog) {
    caption = dialog->windowTitle();
    auto *ok = dialog->findChild<QPushButton *>("extract_ok");
    ASSERT_NE(ok, nullptr);
    // OK is the default button, so the Enter key would accept the dialog too.
    EXPECT_TRUE(ok->isDefault());
    ok->click();
  });
  toolkit->action("zip_extract")->trigger();
  EXPECT_EQ(caption, " Quenza");
  std::string cwd = std::filesystem::current_path().string();
  // Without a change of folder the dialog extracts into the process's current folder, and the log
  // must show ExtractTo for that folder directly followed by Include.
  EXPECT_NE(fake.log().find("Untorvik_ExtractTo(" + cwd + ")\nUntorvik_Include("), std::string::npos) << fake.log();
  EXPECT_EQ(toolkit->status_text(), "Ready");
}

TEST_F(QtToolkitTest, HelpOpensTheIndexPageInTheViewer) {
  ASSERT_TRUE(start(""));
  toolkit->action("helpcnt")->trigger();
  ASSERT_NE(toolkit->help_viewer(), nullptr);
  EXPECT_TRUE(toolkit->help_viewer()->isVisible());
}

}  // namespace
}  // namespace quenza

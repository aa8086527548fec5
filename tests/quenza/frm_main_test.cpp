// frmMain on the headless toolkit with the recording stand-in libraries:
// start-up, the missing-library box, menus and toolbar, view toggles, the
// resize rule, window settings, sort keys, compression levels, the run lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "quenza_test_support.h"

namespace quenza {
namespace {

using testing::count_of;
using testing::FakeLibraries;
using testing::listed;
using testing::TempFolder;

// Fixture giving each test a temporary folder, the recording library pair, a headless toolkit and
// a main form built on that toolkit. Members are constructed in declaration order, so the toolkit
// exists before FrmMain takes a reference to it.
class FrmMainTest : public ::testing::Test {
 protected:
  // Nearly every test reads the libraries' call log. If the libraries failed to load, set-up stops
  // the test here instead of letting it fail later with confusing log mismatches.
  void SetUp() override { ASSERT_TRUE(fake.loaded()) << "stand-in libraries not loaded"; }

  TempFolder temp;
  FakeLibraries fake;
  HeadlessToolkit toolkit;
  FrmMain main{toolkit};
};

TEST_F(FrmMainTest, FirstStartUsesDefaultPlaceAndSize) {
  // An empty command line opens no archive. With no stored settings, the window is placed at
  // 1000,1000 and sized 6500 by 6500 twips.
  ASSERT_TRUE(main.load(""));
  TwipsRect rect = toolkit.window_rect();
  EXPECT_EQ(rect.left, 1000);
  EXPECT_EQ(rect.top, 1000);
  EXPECT_EQ(rect.width, 6500);
  EXPECT_EQ(rect.height, 6500);
  EXPECT_TRUE(toolkit.main_window_shown);
}

TEST_F(FrmMainTest, StoredSettingsPlaceTheWindowAndBadOnesFallBack) {
  // Each of the four keys is read on its own. "tall" is not a number, so only the height falls
  // back to the 6500 default; left, top and width keep their stored values.
  toolkit.settings["Quenza/Settings/MainLeft"] = "120";
  toolkit.settings["Quenza/Settings/MainTop"] = "240";
  toolkit.settings["Quenza/Settings/MainWidth"] = "9000";
  toolkit.settings["Quenza/Settings/MainHeight"] = "tall";
  ASSERT_TRUE(main.load(""));
  TwipsRect rect = toolkit.window_rect();
  EXPECT_EQ(rect.left, 120);
  EXPECT_EQ(rect.top, 240);
  EXPECT_EQ(rect.width, 9000);
  EXPECT_EQ(rect.height, 6500);
}

TEST_F(FrmMainTest, StartWithoutCommandLineLeavesArchiveCommandsDisabled) {
  ASSERT_TRUE(main.load(""));
  // With no archive open, the caption is the bare program name.
  EXPECT_EQ(toolkit.caption(), "Quenza");
  // Every command that needs an open archive starts disabled. Commands that create, open, exit,
  // refresh or show help stay available.
  for (const char *name : {"mnuFileClose", "mnuFileSaveAs", "mnuFileMoveZip", "mnuFileDeleteZIP", "zip_add",
                           "zip_delete", "zip_extract"})
    EXPECT_FALSE(toolkit.enabled(name)) << name;
  for (const char *name : {"mnuFileNew", "mnuFileOpen", "mnuFileExit", "mnuViewRefresh", "helpcnt"})
    EXPECT_TRUE(toolkit.enabled(name)) << name;
  // Toolbar buttons are numbered from 1. Buttons 3, 5, 6 and 7 are Save, Add files, Extract files
  // and Delete, matching the disabled menu items. Buttons 4, 8, 11 and 12 are separators or the
  // placeholder, so they are not checked here.
  for (int button : {3, 5, 6, 7}) EXPECT_FALSE(toolkit.tool_button_enabled(button)) << button;
  for (int button : {1, 2, 9, 10, 13}) EXPECT_TRUE(toolkit.tool_button_enabled(button)) << button;
  EXPECT_TRUE(main.CurrentArchive.empty());
  // Each listing run leaves one "Untorvik(view)" entry in the log. A count of zero shows that
  // start-up without an archive lists nothing.
  EXPECT_EQ(count_of(fake.log(), "Untorvik(view)"), 0);
}

TEST_F(FrmMainTest, StartUpLaysOutGridSorterAndSplash) {
  ASSERT_TRUE(main.load(""));
  Grid &grid = toolkit.grid();
  // Row 0 holds the headers and row 1 stays empty, so entries listed later start at row 2.
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.cols(), 9);
  const char *headers[] = {"", "File path", "File name", "Date", "Time", "Orig. size", "Comp. size", "Method", "Ratio"};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(grid.text(0, col), headers[col]);
  // Column 0, the two size columns and the ratio column keep the grid's default width. Only path,
  // name, date, time and method get fixed widths.
  const int widths[] = {grid_default_col_width, 2300, 1250, 1250, 1250, grid_default_col_width,
                        grid_default_col_width, 1500, grid_default_col_width};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(grid.col_width(col), widths[col]) << "column " << col;

  // The sort drop-down is placed at button 11, the "Sort by" placeholder, and takes its 1500-twip
  // width. It starts on entry 0, sorting by file path.
  TwipsRect placeholder = toolkit.tool_button_rect(11);
  EXPECT_EQ(toolkit.sorter_rect.left, placeholder.left);
  EXPECT_EQ(toolkit.sorter_rect.top, placeholder.top);
  EXPECT_EQ(toolkit.sorter_rect.width, 1500);
  EXPECT_EQ(toolkit.drop_down_index("sorter"), 0);

  // Start-up shows the splash exactly once: it closes on a 2000 ms timer and its OK button is
  // hidden. The About tests below check the opposite setup.
  ASSERT_EQ(toolkit.splash_showings.size(), 1u);
  EXPECT_TRUE(toolkit.splash_showings[0].timer_enabled);
  EXPECT_FALSE(toolkit.splash_showings[0].ok_visible);
  EXPECT_EQ(toolkit.splash_showings[0].timer_interval, 2000);
}

TEST_F(FrmMainTest, StartUpChecksBothLibrariesThenPreparesThem) {
  ASSERT_TRUE(main.load(""));
  std::string log = fake.log();
  // The check: both initialise calls come first.
  EXPECT_EQ(log.find("Torvik_Initialise()\nUntorvik_Initialise()\n"), 0u);
  // After the initial check, each library is prepared in this order. The search resumes just past
  // each match, so the calls must appear in sequence, though other calls may sit between them. The
  // defaults give level 3, Recurse(0) and RestoreStructure(-1).
  const char *order[] = {"Torvik_Initialise()",
                         "Torvik_SetParentWindowHandle(window)",
                         "Torvik_InstallCallback()",
                         "Torvik_ArchiveName()",
                         "Torvik_SetCompressionLevel(3)",
                         "Torvik_Recurse(0)",
                         "Untorvik_Initialise()",
                         "Untorvik_SetParentWindowHandle(window)",
                         "Untorvik_InstallCallback()",
                         "Untorvik_RestoreStructure(-1)",
                         "Untorvik_Overwrite(10)",
                         "Untorvik_ArchiveName()"};
  // find returns the Untorvik_Initialise of the initial check pair at the start of the log.
  // Starting one character past it makes the ordered search begin with the preparation calls, not
  // the check.
  size_t at = log.find("Untorvik_Initialise()\n") + 1;
  for (const char *call : order) {
    size_t found = log.find(std::string(call) + "\n", at);
    ASSERT_NE(found, std::string::npos) << call << " missing after offset " << at << " in\n" << log;
    at = found + 1;
  }
  // The subfolder and structure items are not changed during start-up, so the opposite values must
  // never be logged.
  EXPECT_EQ(count_of(log, "Torvik_Recurse(-1)"), 0);
  EXPECT_EQ(count_of(log, "Untorvik_RestoreStructure(0)"), 0);
  // A fixed drive: spanning is never requested.
  EXPECT_EQ(count_of(log, "Torvik_Span"), 0);
}

// The parameter is (Torvik missing, Untorvik missing). The case with both libraries present is the
// normal start-up that the fixture tests cover.
class MissingLibraryTest : public ::testing::TestWithParam<std::pair<bool, bool>> {};

TEST_P(MissingLibraryTest, ShowsTheReinstallBoxAndEnds) {
  // This test builds its own objects instead of using the fixture, so the library files can be
  // redirected before the toolkit and form are created.
  FakeLibraries fake;
  auto [torvik_missing, untorvik_missing] = GetParam();
  // A missing library is simulated by pointing its file at a path that does not exist. The other
  // library keeps the usual file.
  set_library_files(torvik_missing ? "/nonexistent/libtorvik32.so" : QUENZA_FAKE_LIBRARY,
                    untorvik_missing ? "/nonexistent/libuntorvik32.so" : QUENZA_FAKE_LIBRARY);
  HeadlessToolkit toolkit;
  FrmMain main(toolkit);
  // Load fails even though an archive is named on the command line. The form reports that it has
  // ended before any splash or main window appears.
  EXPECT_FALSE(main.load("/tmp/some.zip"));
  EXPECT_TRUE(main.ended());
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  const MessageBoxInfo &box = toolkit.boxes[0].box;
  EXPECT_EQ(box.text,
            "One of the DLL files required to run Quenza (untorvik32.dll and torvik32.dll) have been damaged or are "
            "not installed. Please Reinstall Quenza.");
  EXPECT_EQ(box.title, "Quenza");
  EXPECT_EQ(box.icon, BoxIcon::exclamation);
  EXPECT_EQ(box.buttons, BoxButtons::ok);
  EXPECT_FALSE(toolkit.main_window_shown);
  EXPECT_TRUE(toolkit.splash_showings.empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, MissingLibraryTest,
                         ::testing::Values(std::pair{true, false}, std::pair{false, true}, std::pair{true, true}));

TEST_F(FrmMainTest, CommandLineArchiveOpensAfterTheSplash) {
  // Two kind 21 messages, each listing one entry and separated by a newline. They become grid rows
  // 2 and 3.
  fake.set_messages(1, 1, "21|" + listed("C:\\z\\my.zip", "docs", "a.txt") + "\n21|" + listed("C:\\z\\my.zip", "", "b.txt"));
  std::string log_at_splash;
  // The script runs while the splash is up. The log captured at that point proves no listing has
  // started yet, and the timer tick then closes the splash so loading can continue.
  toolkit.splash_script = [&](SplashForm &form) {
    log_at_splash = fake.log();
    form.timer_tick();
  };
  std::string path = temp.file("my.zip");
  ASSERT_TRUE(main.load(path));
  EXPECT_EQ(count_of(log_at_splash, "Untorvik(view)"), 0);
  EXPECT_EQ(count_of(fake.log(), "Untorvik(view)"), 1);
  EXPECT_EQ(toolkit.caption(), "Quenza - my.zip");
  EXPECT_EQ(main.CurrentArchive, path);
  EXPECT_EQ(main.ArchiveTitle, "my.zip");
  // The archive path is given to Untorvik first and to Torvik immediately after.
  EXPECT_NE(fake.log().find("Untorvik_ArchiveName(" + path + ")\nTorvik_ArchiveName(" + path + ")"), std::string::npos);
  ASSERT_EQ(toolkit.grid().rows(), 4);
  EXPECT_EQ(toolkit.grid().text(2, 2), "a.txt");
  EXPECT_EQ(toolkit.grid().text(3, 2), "b.txt");
  EXPECT_TRUE(toolkit.enabled("zip_add"));
  EXPECT_TRUE(toolkit.tool_button_enabled(6));
  // Order of the status history: "Opening file" appears somewhere, then "Ready" second to last,
  // then "Opened file" last.
  auto &texts = toolkit.status_texts;
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 2], "Ready");
  EXPECT_EQ(texts.back(), "Opened file " + path);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Opening file " + path), texts.end());
}

TEST_F(FrmMainTest, CommandLineOpenShowsListingErrors) {
  // A kind 22 error with code 2 during the listing raises one ERROR! box. The grid stays at its
  // header row and empty row, yet the status still reports the file as opened.
  fake.set_messages(1, 1, "22|C:\\z\\bad.zip|C:\\z\\bad.zip|2|");
  ASSERT_TRUE(main.load(temp.file("bad.zip")));
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].box.title, "ERROR!");
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_EQ(toolkit.status_text(), "Opened file " + temp.file("bad.zip"));
}

// One expected menu item: its parent menu, item name, caption and initial check mark.
struct MenuCase {
  std::string menu;
  std::string name;
  std::string caption;
  bool checked;
};
class MenuTreeTest : public FrmMainTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTreeTest, ItemHasItsMenuCaptionAndCheckMark) {
  const MenuCase &c = GetParam();
  auto item = toolkit.menu_items.find(c.name);
  ASSERT_NE(item, toolkit.menu_items.end()) << c.name;
  EXPECT_EQ(item->second.info.menu, c.menu);
  EXPECT_EQ(item->second.info.caption, c.caption);
  EXPECT_EQ(item->second.checked, c.checked);
  // In the expected data, an empty caption is what marks a separator.
  EXPECT_EQ(item->second.info.separator, c.caption.empty());
}

// Items that start checked: maximum compression, directory structure, sort by file path, toolbar
// and status bar.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuTreeTest,
    ::testing::Values(
        MenuCase{"mnuFile", "mnuFileNew", "&New", false}, MenuCase{"mnuFile", "mnuFileOpen", "&Open...", false},
        MenuCase{"mnuFile", "mnuFileClose", "&Close", false}, MenuCase{"mnuFile", "mnuFileBar0", "", false},
        MenuCase{"mnuFile", "mnuFileSaveAs", "C&opy ZIP file...", false},
        MenuCase{"mnuFile", "mnuFileMoveZip", "&Move ZIP file...", false},
        MenuCase{"mnuFile", "mnuFileDeleteZIP", "&Delete ZIP file", false},
        MenuCase{"mnuFile", "mnufilebar1", "", false}, MenuCase{"mnuFile", "mnuFileExit", "E&xit", false},
        MenuCase{"zip", "compression(1)", "&No compression", false},
        MenuCase{"zip", "compression(2)", "&Minimum compression", false},
        MenuCase{"zip", "compression(3)", "N&ormal compression", false},
        MenuCase{"zip", "compression(4)", "M&aximum compression", true}, MenuCase{"zip", "sep", "", false},
        MenuCase{"zip", "includesub", "&Include subfolders", false},
        MenuCase{"zip", "dirstruct", "E&xtract directory structure", true}, MenuCase{"zip", "sep3", "", false},
        MenuCase{"zip", "zip_add", "&Add files...", false}, MenuCase{"zip", "zip_extract", "&Extract files...", false},
        MenuCase{"zip", "zip_delete", "&Delete files...", false}, MenuCase{"sort", "sortascend", "A&scending", false},
        MenuCase{"sort", "sortdesend", "De&cending", false}, MenuCase{"sort", "sep2", "", false},
        MenuCase{"sort", "sort_option(0)", "By file path", true},
        MenuCase{"sort", "sort_option(1)", "By file name", false},
        MenuCase{"sort", "sort_option(2)", "By file date", false},
        MenuCase{"sort", "sort_option(3)", "By file time", false},
        MenuCase{"sort", "sort_option(4)", "By original size", false},
        MenuCase{"sort", "sort_option(5)", "By compressed size", false},
        MenuCase{"sort", "sort_option(6)", "By compression method", false},
        MenuCase{"sort", "sort_option(7)", "By ratio", false},
        MenuCase{"mnuView", "mnuViewToolbar", "&Toolbar", true},
        MenuCase{"mnuView", "mnuViewStatusBar", "Status &Bar", true}, MenuCase{"mnuView", "mnuViewBar0", "", false},
        MenuCase{"mnuView", "mnuViewRefresh", "&Refresh", false},
        MenuCase{"mnuHelp", "helpcnt", "&Help contents...", false}, MenuCase{"mnuHelp", "sep5", "", false},
        MenuCase{"mnuHelp", "mnuHelpAbout", "&About...", false}));

TEST_F(FrmMainTest, MenusAndShortcutAreInPlace) {
  EXPECT_EQ(toolkit.menus, (std::vector<std::string>{"mnuFile=&File", "zip=&Zip", "sort=&Sort", "mnuView=&View",
                                                     "mnuHelp=&Help"}));
  EXPECT_EQ(toolkit.menu_items["mnuFileNew"].info.shortcut, "Ctrl+N");
  // 38 is the number of items in the MenuTreeTest list, so the menus hold no item beyond those
  // checked there.
  EXPECT_EQ(toolkit.menu_order.size(), 38u);
}

TEST_F(FrmMainTest, ToolbarButtonsHaveTheirKeysAndTips) {
  // Key and tooltip for each button, in toolbar order; a blank pair is a separator.
  // click_tool_button looks buttons up by these keys, so spellings such as "Desending" must match
  // exactly.
  const std::pair<const char *, const char *> expected[] = {
      {"New", "New"},         {"Open", "Open"},           {"Save", "Save"},
      {"", ""},               {"Add files", "Add Files"}, {"Extract files", "Extract Files"},
      {"Delete", "Delete"},   {"", ""},                   {"Sort Ascending", "Sort Ascending"},
      {"Sort Desending", "Sort Desending"}, {"Sort by", "Sort By..."}, {"", ""},
      {"Help", "Help"}};
  ASSERT_EQ(toolkit.tool_buttons.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(toolkit.tool_buttons[i].info.key, expected[i].first) << i;
    EXPECT_EQ(toolkit.tool_buttons[i].info.tool_tip, expected[i].second) << i;
    EXPECT_EQ(toolkit.tool_buttons[i].info.separator, std::string(expected[i].first).empty()) << i;
  }
  // Button 11 (index 10) is a placeholder that reserves 1500 twips for the sort drop-down.
  EXPECT_TRUE(toolkit.tool_buttons[10].info.placeholder);
  EXPECT_EQ(toolkit.tool_buttons[10].info.width, 1500);
}

TEST_F(FrmMainTest, SortByPlaceholderDoesNothing) {
  ASSERT_TRUE(main.load(""));
  // Take a snapshot of the log and the status history. Clicking the placeholder must change
  // neither of them and must open no box or dialog.
  std::string log = fake.log();
  size_t statuses = toolkit.status_texts.size();
  toolkit.click_tool_button("Sort by");
  EXPECT_EQ(fake.log(), log);
  EXPECT_EQ(toolkit.status_texts.size(), statuses);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_TRUE(toolkit.dialogs.empty());
}

class SortButtonTest : public FrmMainTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SortButtonTest, SaysSortIsNotAvailableAndKeepsTheRows) {
  // Two entries listed in reverse name order. They are still z.txt then a.txt after the sort
  // command, which shows no sorting took place.
  fake.set_messages(1, 1, "21|" + listed("a.zip", "", "z.txt") + "\n21|" + listed("a.zip", "", "a.txt"));
  ASSERT_TRUE(main.load(temp.file("a.zip")));
  // Parameters that start with "sort" are menu item names; the others are toolbar keys.
  if (GetParam().rfind("sort", 0) == 0)
    toolkit.click_menu(GetParam());
  else
    toolkit.click_tool_button(GetParam());
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].box.text, "Sort is currently not available!");
  EXPECT_EQ(toolkit.boxes[0].box.title, "Quenza");
  EXPECT_EQ(toolkit.boxes[0].box.icon, BoxIcon::information);
  EXPECT_EQ(toolkit.grid().text(2, 2), "z.txt");
  EXPECT_EQ(toolkit.grid().text(3, 2), "a.txt");
}

INSTANTIATE_TEST_SUITE_P(Commands, SortButtonTest,
                         ::testing::Values("Sort Ascending", "Sort Desending", "sortascend", "sortdesend"));

TEST_F(FrmMainTest, ToolbarKeysStartTheirCommands) {
  ASSERT_TRUE(main.load(""));
  // New and Open each open a file dialog, and the dialogs are recorded in that order.
  toolkit.click_tool_button("New");
  toolkit.click_tool_button("Open");
  ASSERT_EQ(toolkit.dialogs.size(), 2u);
  EXPECT_EQ(toolkit.dialogs[0].title, "Create ZIP file");
  EXPECT_EQ(toolkit.dialogs[1].title, "Open ZIP file");
  toolkit.click_tool_button("Help");
  ASSERT_EQ(toolkit.help_shown.size(), 1u);
  // Help opens the index page from the form's help folder.
  EXPECT_EQ(toolkit.help_shown[0].first, main.help_folder());
  EXPECT_EQ(toolkit.help_shown[0].second, "index.htm");
}

TEST_F(FrmMainTest, DisabledToolbarButtonsStartNothing) {
  ASSERT_TRUE(main.load(""));
  // These are the buttons disabled when no archive is open. Clicking them must open neither a
  // dialog nor the extractor.
  for (const char *key : {"Save", "Add files", "Extract files", "Delete"}) toolkit.click_tool_button(key);
  EXPECT_TRUE(toolkit.dialogs.empty());
  EXPECT_EQ(toolkit.extractor_showings, 0);
}

TEST_F(FrmMainTest, ToolbarToggleHidesToolbarAndSorterTogether) {
  ASSERT_TRUE(main.load(""));
  // One click unchecks the item and hides both the toolbar and the sorter drop-down. A second
  // click restores all three.
  toolkit.click_menu("mnuViewToolbar");
  EXPECT_FALSE(toolkit.checked("mnuViewToolbar"));
  EXPECT_FALSE(toolkit.toolbar_visible());
  EXPECT_FALSE(toolkit.drop_down_visible("sorter"));
  toolkit.click_menu("mnuViewToolbar");
  EXPECT_TRUE(toolkit.checked("mnuViewToolbar"));
  EXPECT_TRUE(toolkit.toolbar_visible());
  EXPECT_TRUE(toolkit.drop_down_visible("sorter"));
}

TEST_F(FrmMainTest, StatusBarToggleFollowsItsCheckMark) {
  ASSERT_TRUE(main.load(""));
  toolkit.click_menu("mnuViewStatusBar");
  EXPECT_FALSE(toolkit.checked("mnuViewStatusBar"));
  EXPECT_FALSE(toolkit.status_bar_visible());
  toolkit.click_menu("mnuViewStatusBar");
  EXPECT_TRUE(toolkit.status_bar_visible());
}

TEST_F(FrmMainTest, SubfolderAndStructureItemsFeedThePreparation) {
  ASSERT_TRUE(main.load(""));
  // Each click flips its item's check mark: includesub goes from unchecked to checked, and
  // dirstruct from checked to unchecked.
  toolkit.click_menu("includesub");
  toolkit.click_menu("dirstruct");
  EXPECT_TRUE(toolkit.checked("includesub"));
  EXPECT_FALSE(toolkit.checked("dirstruct"));
  // The log is cleared so only the Refresh preparation is inspected. Each pair is logged as the
  // old value followed by the value from the new check mark.
  fake.reset();
  toolkit.click_menu("mnuViewRefresh");
  std::string log = fake.log();
  EXPECT_NE(log.find("Torvik_Recurse(0)\nTorvik_Recurse(-1)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Untorvik_RestoreStructure(-1)\nUntorvik_RestoreStructure(0)\n"), std::string::npos) << log;
}

// The window rectangle to resize to, whether the window is minimized, and the expected grid width
// and height.
struct ResizeCase {
  TwipsRect window;
  bool minimized;
  int width;
  int height;
};
class ResizeTest : public FrmMainTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, GridFollowsTheWindowUnlessMinimized) {
  ASSERT_TRUE(main.load(""));
  // The grid is seeded with an odd size so the minimized case can show that it was left untouched.
  toolkit.grid().set_size(111, 222);
  toolkit.window_minimized = GetParam().minimized;
  toolkit.resize_window(GetParam().window);
  EXPECT_EQ(toolkit.grid().width(), GetParam().width);
  EXPECT_EQ(toolkit.grid().height(), GetParam().height);
}

// Grid width is window width minus 345 and grid height is window height minus 1680. So 6500 by
// 6500 gives 6155 by 4820, and 9000 by 3000 gives 8655 by 1320. A 300 by 1000 window would go
// negative and is held at 0 by 0.
INSTANTIATE_TEST_SUITE_P(Windows, ResizeTest,
                         ::testing::Values(ResizeCase{{0, 0, 6500, 6500}, false, 6155, 4820},
                                           ResizeCase{{50, 60, 9000, 3000}, false, 8655, 1320},
                                           ResizeCase{{0, 0, 6500, 6500}, true, 111, 222},
                                           ResizeCase{{0, 0, 300, 1000}, false, 0, 0}));

TEST_F(FrmMainTest, ClosingSavesPlaceAndSize) {
  ASSERT_TRUE(main.load(""));
  // On close, left, top, width and height are stored as decimal text under the four settings keys,
  // and the status bar reports the file as closed.
  toolkit.set_window_rect({10, 20, 7000, 8000});
  EXPECT_TRUE(toolkit.close_window());
  EXPECT_EQ(toolkit.settings["Quenza/Settings/MainLeft"], "10");
  EXPECT_EQ(toolkit.settings["Quenza/Settings/MainTop"], "20");
  EXPECT_EQ(toolkit.settings["Quenza/Settings/MainWidth"], "7000");
  EXPECT_EQ(toolkit.settings["Quenza/Settings/MainHeight"], "8000");
  EXPECT_EQ(toolkit.status_text(), "Closed file!");
}

TEST_F(FrmMainTest, ClosingWhileMinimizedKeepsTheStoredSettings) {
  toolkit.settings["Quenza/Settings/MainLeft"] = "300";
  ASSERT_TRUE(main.load(""));
  // A minimized window reports an off-screen rectangle. Closing it writes nothing, so the stored
  // MainLeft of 300 survives and MainWidth is never created.
  toolkit.set_window_rect({-32000, -32000, 100, 100});
  toolkit.window_minimized = true;
  EXPECT_TRUE(toolkit.close_window());
  EXPECT_EQ(toolkit.settings["Quenza/Settings/MainLeft"], "300");
  EXPECT_EQ(toolkit.settings.count("Quenza/Settings/MainWidth"), 0u);
}

TEST_F(FrmMainTest, ChoosingASortKeyChecksOnlyItAndMovesTheList) {
  // Choosing a sort key changes only the check marks and the drop-down; the rows keep their listed
  // order.
  fake.set_messages(1, 1, "21|" + listed("a.zip", "", "z.txt") + "\n21|" + listed("a.zip", "", "a.txt"));
  ASSERT_TRUE(main.load(temp.file("a.zip")));
  toolkit.click_menu("sort_option(7)");
  // After each choice, exactly one sort_option item is checked.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(toolkit.checked("sort_option(" + std::to_string(i) + ")"), i == 7) << i;
  EXPECT_EQ(toolkit.drop_down_index("sorter"), 7);
  EXPECT_EQ(toolkit.sorter_entries[7], "Ratio");
  EXPECT_EQ(toolkit.grid().text(2, 2), "z.txt");

  // Choosing in the drop-down moves the menu check mark the other way, so the two controls stay in
  // step.
  toolkit.choose_drop_down("sorter", 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(toolkit.checked("sort_option(" + std::to_string(i) + ")"), i == 2) << i;
  EXPECT_EQ(toolkit.drop_down_index("sorter"), 2);
}

TEST_F(FrmMainTest, SorterEntriesAreTheKeyNames) {
  // Drop-down entry i names the key of sort_option(i), though the wording differs from the menu
  // captions.
  EXPECT_EQ(toolkit.sorter_entries, (std::vector<std::string>{"File Path", "File name", "Date", "Time",
                                                              "Original size", "Compressed size", "Method", "Ratio"}));
}

class CompressionLevelTest : public FrmMainTest, public ::testing::WithParamInterface<int> {};

TEST_P(CompressionLevelTest, ChecksOneItemAndEveryPreparationAppliesIt) {
  ASSERT_TRUE(main.load(""));
  // The log is cleared after load so only the click and the two refreshes are counted.
  fake.reset();
  int item = GetParam();
  toolkit.click_menu("compression(" + std::to_string(item) + ")");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(toolkit.checked("compression(" + std::to_string(i) + ")"), i == item);
  // Menu item n sets compression level n - 1. For example, item 4 gives level 3, which is the
  // start-up value.
  std::string level = "Torvik_SetCompressionLevel(" + std::to_string(item - 1) + ")";
  EXPECT_EQ(fake.log(), level + "\n");
  toolkit.click_menu("mnuViewRefresh");
  toolkit.click_menu("mnuViewRefresh");
  // One call comes from the click and one from each refresh, and no other level is set in between.
  EXPECT_EQ(count_of(fake.log(), level), 3);
  EXPECT_EQ(count_of(fake.log(), "Torvik_SetCompressionLevel"), 3);
}

INSTANTIATE_TEST_SUITE_P(Items, CompressionLevelTest, ::testing::Values(1, 2, 3, 4));

TEST_F(FrmMainTest, RefreshWithoutArchiveListsAndEndsReady) {
  ASSERT_TRUE(main.load(""));
  fake.set_messages(1, 1, "22|||9|");
  fake.reset();
  // The message is set both before and after reset, so the Refresh listing receives it whatever
  // reset clears.
  fake.set_messages(1, 1, "22|||9|");
  toolkit.click_menu("mnuViewRefresh");
  EXPECT_EQ(count_of(fake.log(), "Untorvik(view)"), 1);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  // Code 9 from the listing library produces this explanation in the error box.
  EXPECT_NE(toolkit.boxes[0].box.text.find("Cannot locate ZIP file / list file or it is empty (9)"), std::string::npos);
  EXPECT_EQ(toolkit.status_text(), "Ready");
  EXPECT_TRUE(toolkit.grid().visible());
}

TEST_F(FrmMainTest, SpanningIsRequestedOnlyOnARemovableDrive) {
  // The drive table is read from this variable. Its old value is saved and restored at the end so
  // later tests see it unchanged.
  const char *old = std::getenv("TORVIK_DRIVES");
  std::string saved = old != nullptr ? old : "";
  // Maps drive A to the temporary folder and marks it as removable.
  setenv("TORVIK_DRIVES", ("A=" + temp.path().string() + ",removable").c_str(), 1);
  // A new archive there is spanned, and named by its drive letter for that.
  ASSERT_TRUE(main.load(temp.file("set.zip")));
  toolkit.click_menu("mnuViewRefresh");
  EXPECT_NE(fake.log().find("Torvik_ArchiveName(A:\\set.zip)\nTorvik_Span(-1)\n"), std::string::npos) << fake.log();
  // An existing one is updated as it is: spanning would write it anew.
  testing::write_file(temp.file("set.zip"), "PK");
  fake.reset();
  toolkit.click_menu("mnuViewRefresh");
  // Once the archive exists, it is named by its full path and Torvik_Span is never called.
  EXPECT_NE(fake.log().find("Torvik_ArchiveName(" + temp.file("set.zip") + ")\n"), std::string::npos) << fake.log();
  EXPECT_EQ(count_of(fake.log(), "Torvik_Span"), 0) << fake.log();
  if (old != nullptr)
    setenv("TORVIK_DRIVES", saved.c_str(), 1);
  else
    unsetenv("TORVIK_DRIVES");
}

TEST_F(FrmMainTest, CommandsWaitWhileALibraryRunIsInProgress) {
  ASSERT_TRUE(main.load(""));
  fake.reset();
  // A kind 22 error in the listing makes the error box appear in the middle of the run.
  fake.set_messages(1, 1, "22|a.zip|a.zip|2|");
  // The error box appears inside the listing run; the user clicks Refresh
  // and Open meanwhile, which must not start anything.
  bool running_seen = false;
  // on_box runs while the box is up, which means inside the library run. The nested Refresh and
  // Open clicks must be ignored.
  toolkit.on_box = [&](const MessageBoxInfo &) {
    running_seen = main.running();
    toolkit.click_menu("mnuViewRefresh");
    toolkit.click_tool_button("Open");
    toolkit.click_menu("mnuFileOpen");
  };
  toolkit.click_menu("mnuViewRefresh");
  // The form reports the run as active while the box is up and inactive afterwards. Only one
  // listing ran and no dialog was opened.
  EXPECT_TRUE(running_seen);
  EXPECT_FALSE(main.running());
  EXPECT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_TRUE(toolkit.dialogs.empty());
  EXPECT_EQ(count_of(fake.log(), "Untorvik(view)"), 1);
}

TEST_F(FrmMainTest, WindowStaysOpenWhileALibraryRunIsInProgress) {
  ASSERT_TRUE(main.load(""));
  // A kind 23 warning with code 15 raises a box during the Refresh listing.
  fake.set_messages(1, 1, "23|a.zip|x.txt|15|");
  bool closed_during_run = true;
  toolkit.on_box = [&](const MessageBoxInfo &) {
    // The handler clears itself first so that no box raised later runs it again.
    toolkit.on_box = nullptr;
    closed_during_run = toolkit.close_window();
  };
  toolkit.click_menu("mnuViewRefresh");
  // The close attempted inside the run is refused. Once the run has ended, closing succeeds.
  EXPECT_FALSE(closed_during_run);
  EXPECT_FALSE(toolkit.main_window_closed);
  EXPECT_TRUE(toolkit.close_window());
}

TEST_F(FrmMainTest, AboutShowsOkAndNoTimerAndHelpOpensTheIndex) {
  ASSERT_TRUE(main.load(""));
  // About reuses the splash form, so it is the second showing: OK is visible and the timer is off.
  toolkit.click_menu("mnuHelpAbout");
  ASSERT_EQ(toolkit.splash_showings.size(), 2u);
  EXPECT_TRUE(toolkit.splash_showings[1].ok_visible);
  EXPECT_FALSE(toolkit.splash_showings[1].timer_enabled);
  toolkit.click_menu("helpcnt");
  ASSERT_EQ(toolkit.help_shown.size(), 1u);
  EXPECT_EQ(toolkit.help_shown[0].second, "index.htm");
}

TEST_F(FrmMainTest, AboutIgnoresTheTimerAndClosesOnAClick) {
  ASSERT_TRUE(main.load(""));
  bool closed_by_timer = true;
  bool closed_by_click = false;
  toolkit.splash_script = [&](SplashForm &form) {
    // A timer tick leaves the About box open; only a click closes it.
    form.timer_tick();
    closed_by_timer = !form.loaded();
    form.click();
    closed_by_click = !form.loaded();
  };
  toolkit.click_menu("mnuHelpAbout");
  EXPECT_FALSE(closed_by_timer);
  EXPECT_TRUE(closed_by_click);
}

TEST_F(FrmMainTest, SplashClosesOnAClickBeforeItsTimer) {
  bool closed = false;
  // The start-up splash closes on a click before its timer fires, and load then continues and
  // succeeds.
  toolkit.splash_script = [&](SplashForm &form) {
    EXPECT_TRUE(form.loaded());
    form.click();
    closed = !form.loaded();
  };
  ASSERT_TRUE(main.load(""));
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quenza

// frmMain's shell: the menu tree and toolbar, start-up in its fixed order,
// command dispatch from menus and toolbar, view toggles, Refresh, the resize
// rule, Help and About, and saving the window settings on close.
#include "app/frm_main.h"

#include <charconv>
#include <filesystem>

#include "app/extractor.h"
#include "app/listing_format.h"
#include "app/splash.h"
#include "system/library_binding.h"

namespace quenza {

namespace {

// The constructor sets this and the destructor clears it only while it still points at that
// object. LibraryCallback forwards to it.
FrmMain *active_main = nullptr;

// One menu item. menu names a top-level menu created in build_menus, name is the command matched
// by dispatch_command, and checked is the initial check mark.
struct MenuRow {
  const char *menu;
  const char *name;
  const char *caption;
  bool checked;
  const char *shortcut;
};

// build_menus compares captions by pointer, so a row is a separator only when it uses this
// constant, not any other "-" text.
constexpr const char *separator_caption = "-";

// Row order is the order of items within each menu. The rows initially checked are Maximum
// compression, Extract directory structure, By file path, Toolbar and Status Bar.
constexpr MenuRow menu_rows[] = {
    {"mnuFile", "mnuFileNew", "&New", false, "Ctrl+N"},
    {"mnuFile", "mnuFileOpen", "&Open...", false, ""},
    {"mnuFile", "mnuFileClose", "&Close", false, ""},
    {"mnuFile", "mnuFileBar0", separator_caption, false, ""},
    {"mnuFile", "mnuFileSaveAs", "C&opy ZIP file...", false, ""},
    {"mnuFile", "mnuFileMoveZip", "&Move ZIP file...", false, ""},
    {"mnuFile", "mnuFileDeleteZIP", "&Delete ZIP file", false, ""},
    {"mnuFile", "mnufilebar1", separator_caption, false, ""},
    {"mnuFile", "mnuFileExit", "E&xit", false, ""},
    {"zip", "compression(1)", "&No compression", false, ""},
    {"zip", "compression(2)", "&Minimum compression", false, ""},
    {"zip", "compression(3)", "N&ormal compression", false, ""},
    {"zip", "compression(4)", "M&aximum compression", true, ""},
    {"zip", "sep", separator_caption, false, ""},
    {"zip", "includesub", "&Include subfolders", false, ""},
    {"zip", "dirstruct", "E&xtract directory structure", true, ""},
    {"zip", "sep3", separator_caption, false, ""},
    {"zip", "zip_add", "&Add files...", false, ""},
    {"zip", "zip_extract", "&Extract files...", false, ""},
    {"zip", "zip_delete", "&Delete files...", false, ""},
    {"sort", "sortascend", "A&scending", false, ""},
    {"sort", "sortdesend", "De&cending", false, ""},
    {"sort", "sep2", separator_caption, false, ""},
    {"sort", "sort_option(0)", "By file path", true, ""},
    {"sort", "sort_option(1)", "By file name", false, ""},
    {"sort", "sort_option(2)", "By file date", false, ""},
    {"sort", "sort_option(3)", "By file time", false, ""},
    {"sort", "sort_option(4)", "By original size", false, ""},
    {"sort", "sort_option(5)", "By compressed size", false, ""},
    {"sort", "sort_option(6)", "By compression method", false, ""},
    {"sort", "sort_option(7)", "By ratio", false, ""},
    {"mnuView", "mnuViewToolbar", "&Toolbar", true, ""},
    {"mnuView", "mnuViewStatusBar", "Status &Bar", true, ""},
    {"mnuView", "mnuViewBar0", separator_caption, false, ""},
    {"mnuView", "mnuViewRefresh", "&Refresh", false, ""},
    {"mnuHelp", "helpcnt", "&Help contents...", false, ""},
    {"mnuHelp", "sep5", separator_caption, false, ""},
    {"mnuHelp", "mnuHelpAbout", "&About...", false, ""},
};

// One toolbar button; an empty key makes the row a separator.
struct ToolRow {
  const char *key;
  const char *tool_tip;
  const char *image;
};

// An empty key marks a separator; "Sort by" is the placeholder of `sorter`.
constexpr ToolRow tool_rows[] = {
    {"New", "New", "new"},
    {"Open", "Open", "open"},
    {"Save", "Save", "save"},
    {"", "", ""},
    {"Add files", "Add Files", "add"},
    {"Extract files", "Extract Files", "extract"},
    {"Delete", "Delete", "delete"},
    {"", "", ""},
    {"Sort Ascending", "Sort Ascending", "ascending"},
    {"Sort Desending", "Sort Desending", "descending"},
    {"Sort by", "Sort By...", ""},
    {"", "", ""},
    {"Help", "Help", "help"},
};

// Buttons are counted from 1, so 11 is the "Sort by" row, the eleventh in tool_rows. load uses
// that button's rectangle to place the drop-down.
constexpr int sorter_button = 11;
constexpr int sorter_placeholder_width = 1500;

// The setting is accepted only when the whole text parses as an int. "1200" gives 1200 and "-50"
// gives -50, but "1200px" or an empty text gives the fallback.
int setting_number(const Toolkit &toolkit, const char *key, int fallback) {
  std::string text = toolkit.get_setting(app_name, settings_section, key, std::to_string(fallback));
  int value = fallback;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

int16_t LibraryCallback(int32_t library, int32_t kind, const char *text) {
  return active_main != nullptr ? active_main->library_callback(library, kind, text) : 0;
}

// Slashes become backslashes so that one separator serves both path styles. The loop stops at the
// first field whose next field is empty; past 25 fields the 25th field is returned.
std::string archive_title_of(const std::string &path) {
  std::string fields = path;
  for (char &c : fields)
    if (c == '/') c = '\\';
  std::string title;
  for (int index = 1; index <= 25; ++index) {
    title = GetField(fields, '\\', index);
    if (GetField(fields, '\\', index + 1).empty()) break;
  }
  return title;
}

// The object registers itself as the callback target and event receiver before anything is built.
// The drop-down texts are in the same order as sort_option(0) to sort_option(7), and
// drop_down_change passes that index on.
FrmMain::FrmMain(Toolkit &toolkit) : toolkit_(toolkit) {
  active_main = this;
  toolkit_.set_events(this);
  build_menus();
  build_toolbar();
  toolkit_.add_drop_down("sorter", {"File Path", "File name", "Date", "Time", "Original size",
                                    "Compressed size", "Method", "Ratio"});
  toolkit_.set_caption(app_name);
  toolkit_.set_status_text("Status");
}

FrmMain::~FrmMain() {
  toolkit_.set_events(nullptr);
  if (active_main == this) active_main = nullptr;
}

// The top-level menus must exist before their items, because each item names its parent menu.
void FrmMain::build_menus() {
  toolkit_.add_menu("mnuFile", "&File");
  toolkit_.add_menu("zip", "&Zip");
  toolkit_.add_menu("sort", "&Sort");
  toolkit_.add_menu("mnuView", "&View");
  toolkit_.add_menu("mnuHelp", "&Help");
  for (const MenuRow &row : menu_rows) {
    MenuItemInfo item;
    item.menu = row.menu;
    item.name = row.name;
    item.separator = row.caption == separator_caption;
    item.caption = item.separator ? "" : row.caption;
    item.checked = row.checked;
    item.shortcut = row.shortcut;
    toolkit_.add_menu_item(item);
  }
}

// Only the "Sort by" row gets a width; it reserves the space the sorter drop-down will cover.
void FrmMain::build_toolbar() {
  for (const ToolRow &row : tool_rows) {
    ToolButtonInfo button;
    button.key = row.key;
    button.tool_tip = row.tool_tip;
    button.image = row.image;
    button.separator = button.key.empty();
    button.placeholder = button.key == "Sort by";
    if (button.placeholder) button.width = sorter_placeholder_width;
    toolkit_.add_tool_button(button);
  }
}

// Steps run in a fixed order: bind the libraries, find the help folder, restore and show the
// window, place the sorter, disable the archive commands, set column widths, then prepare the
// libraries, show the splash and open the command-line archive. A BindingError at either stage
// shows the box, sets ended_ and returns false.
bool FrmMain::load(const std::string &command_line) {
  try {
    bound::Torvik_Initialise();
    bound::Untorvik_Initialise();
  } catch (const BindingError &) {
    toolkit_.message_box({missing_library_text, app_name, BoxIcon::exclamation, BoxButtons::ok});
    ended_ = true;
    return false;
  }

  // The help pages sit beside the program, or in the installed data folder.
  std::filesystem::path program = toolkit_.program_folder();
  help_folder_ = (program / "quenza-help").string();
  if (!std::filesystem::is_directory(help_folder_))
    help_folder_ = (program / ".." / "share" / "quenza" / "help").lexically_normal().string();

  // Each value falls back to its default in frm_main.h when the stored setting is missing or not a
  // whole number.
  toolkit_.set_window_rect({setting_number(toolkit_, "MainLeft", default_main_left),
                            setting_number(toolkit_, "MainTop", default_main_top),
                            setting_number(toolkit_, "MainWidth", default_main_width),
                            setting_number(toolkit_, "MainHeight", default_main_height)});
  toolkit_.show_main_window();
  CurrentArchive.clear();
  ArchiveTitle.clear();

  // The drop-down is laid over the placeholder button's rectangle. Index 0, "File Path", matches
  // the initially checked sort_option(0).
  TwipsRect placeholder = toolkit_.tool_button_rect(sorter_button);
  toolkit_.place_drop_down("sorter", placeholder);
  toolkit_.select_drop_down("sorter", 0);

  EnableArchiveCommands(false);

  Grid &grid = toolkit_.grid();
  // Columns 5 and 6 keep the grid's default widths.
  grid.set_col_width(1, 2300);
  grid.set_col_width(2, 1250);
  grid.set_col_width(3, 1250);
  grid.set_col_width(4, 1250);
  grid.set_col_width(7, 1500);

  try {
    ClearListing();
    PrepareLibraries();

    Splash splash(toolkit_);
    splash.show_splash();

    // The whole command-line text is used as one path.
    if (!command_line.empty()) open_command_line_archive(command_line);
  } catch (const BindingError &) {
    toolkit_.message_box({missing_library_text, app_name, BoxIcon::exclamation, BoxButtons::ok});
    ended_ = true;
    return false;
  }
  return true;
}

// This works like file_open, but the title comes from the path and SuppressErrors stays off, so
// the libraries' error boxes are shown.
void FrmMain::open_command_line_archive(const std::string &path) {
  ArchiveTitle = archive_title_of(path);
  CurrentArchive = path;
  EnableArchiveCommands(true);
  toolkit_.set_status_text("Opening file " + path);
  toolkit_.set_caption(std::string(app_name) + " - " + ArchiveTitle);
  set_both_archive_names(path);
  ClearListing();
  ListArchive();
  toolkit_.set_status_text("Opened file " + path);
}

// PrepareLibraries may later give the compression library a drive-letter name instead; see
// torvik_archive_name.
void FrmMain::set_both_archive_names(const std::string &path) {
  bound::Untorvik_ArchiveName(path.c_str());
  bound::Torvik_ArchiveName(path.c_str());
}

void FrmMain::EnableArchiveCommands(bool enable) {
  for (const char *name : {"mnuFileClose", "mnuFileSaveAs", "mnuFileMoveZip", "mnuFileDeleteZIP", "zip_add",
                           "zip_delete", "zip_extract"})
    toolkit_.set_enabled(name, enable);
  // Buttons 3, 5, 6 and 7 are Save, Add files, Extract files and Delete. New, Open, the sort
  // buttons and Help stay enabled.
  for (int button : {3, 5, 6, 7}) toolkit_.set_tool_button_enabled(button, enable);
}

// Names that match no command are ignored. Compression items run from 1 to 4 and sort items from 0
// to 7, matching menu_rows.
void FrmMain::dispatch_command(const std::string &name) {
  if (name == "mnuFileNew") return file_new();
  if (name == "mnuFileOpen") return file_open();
  if (name == "mnuFileClose") return file_close();
  if (name == "mnuFileSaveAs") return copy_zip_file();
  if (name == "mnuFileMoveZip") return move_zip_file();
  if (name == "mnuFileDeleteZIP") return delete_zip_file();
  if (name == "mnuFileExit") return file_exit();
  for (int item = 1; item <= 4; ++item)
    if (name == "compression(" + std::to_string(item) + ")") return choose_compression(item);
  if (name == "zip_add") return add_files();
  if (name == "zip_extract") return extract_files();
  if (name == "zip_delete") return delete_files();
  if (name == "includesub" || name == "dirstruct") {
    // Their only effect is the check mark that PrepareLibraries reads.
    toolkit_.set_checked(name, !toolkit_.checked(name));
    return;
  }
  if (name == "sortascend") return sort_ascending();
  if (name == "sortdesend") return sort_descending();
  for (int index = 0; index < 8; ++index)
    if (name == "sort_option(" + std::to_string(index) + ")") return choose_sort_key(index);
  if (name == "mnuViewToolbar") return toggle_toolbar();
  if (name == "mnuViewStatusBar") return toggle_status_bar();
  if (name == "mnuViewRefresh") return refresh();
  if (name == "helpcnt") return help_contents();
  if (name == "mnuHelpAbout") return about();
}

void FrmMain::menu_click(const std::string &name) {
  // The decompression library lets window events run during its runs; no
  // command may start a second run meanwhile.
  if (running() || ended_) return;
  // Only BindingError is caught here; other exceptions from a command leave this handler.
  try {
    dispatch_command(name);
  } catch (const BindingError &) {
    // A function missing from a library that loaded at start-up: the
    // command ends, and the user learns why.
    toolkit_.message_box({missing_library_text, app_name, BoxIcon::exclamation, BoxButtons::ok});
  }
}

void FrmMain::tool_button_click(const std::string &key) {
  if (running() || ended_) return;
  // Keys are mapped to menu command names. "Sort by" and the separators have no entry, so clicking
  // them does nothing.
  static constexpr std::pair<const char *, const char *> keys[] = {
      {"New", "mnuFileNew"},
      {"Open", "mnuFileOpen"},
      {"Save", "mnuFileSaveAs"},
      {"Add files", "zip_add"},
      {"Extract files", "zip_extract"},
      {"Delete", "zip_delete"},
      {"Help", "helpcnt"},
      {"Sort Ascending", "sortascend"},
      {"Sort Desending", "sortdesend"},
  };
  for (const auto &[button_key, command] : keys) {
    if (key != button_key) continue;
    // Failures of a command started from the toolbar end it silently.
    try {
      dispatch_command(command);
    } catch (const std::exception &) {
    }
    return;
  }
}

void FrmMain::drop_down_change(const std::string &name, int index) {
  // Changes that arrive while choosing_sort_key_ is set are ignored, so they never start a second
  // sort-key choice.
  if (name == "sorter" && !choosing_sort_key_) choose_sort_key(index);
}

// The grid keeps fixed margins of 345 across and 1680 down. A 6500 by 6500 window gives a 6155 by
// 4820 grid. Nothing changes while the window is minimized.
void FrmMain::main_resize() {
  if (toolkit_.minimized()) return;
  TwipsRect window = toolkit_.window_rect();
  toolkit_.grid().set_size(window.width - 345, window.height - 1680);
}

// Returning false refuses to unload while a library run is in progress. The position is saved only
// when the window is not minimized, so a minimized rectangle is never restored at the next start.
bool FrmMain::main_unload() {
  if (running()) return false;
  file_close();
  if (!toolkit_.minimized()) {
    TwipsRect window = toolkit_.window_rect();
    toolkit_.save_setting(app_name, settings_section, "MainLeft", std::to_string(window.left));
    toolkit_.save_setting(app_name, settings_section, "MainTop", std::to_string(window.top));
    toolkit_.save_setting(app_name, settings_section, "MainWidth", std::to_string(window.width));
    toolkit_.save_setting(app_name, settings_section, "MainHeight", std::to_string(window.height));
  }
  return true;
}

void FrmMain::toggle_toolbar() {
  bool show = !toolkit_.checked("mnuViewToolbar");
  toolkit_.set_checked("mnuViewToolbar", show);
  toolkit_.set_toolbar_visible(show);
  // The sorter is a separate control laid over the toolbar, so it is hidden and shown together
  // with it.
  toolkit_.set_drop_down_visible("sorter", show);
}

void FrmMain::toggle_status_bar() {
  bool show = !toolkit_.checked("mnuViewStatusBar");
  toolkit_.set_checked("mnuViewStatusBar", show);
  toolkit_.set_status_bar_visible(show);
}

// PrepareLibraries reapplies the current menu choices before the archive is listed again.
void FrmMain::refresh() {
  ClearListing();
  PrepareLibraries();
  ListArchive();
}

void FrmMain::about() {
  Splash about_box(toolkit_);
  about_box.show_about();
}

void FrmMain::help_contents() { toolkit_.show_help(help_folder_, "index.htm"); }

}  // namespace quenza

// The window toolkit the archive manager is written against: main window,
// menus, toolbar, status bar, grid, dialogs, forms, settings, files and help.
// One headless implementation drives the tests, one on Qt 6 is the desktop.
#pragma once

#include <string>
#include <vector>

#include "toolkit/forms.h"
#include "toolkit/grid.h"

namespace quenza {

// Positions and sizes are in twips (1/1440 inch); the desktop toolkit maps
// 15 twips to one pixel.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class BoxIcon { none, stop, exclamation, information };
enum class BoxButtons { ok, yes_no, ok_cancel };
enum class BoxAnswer { ok, yes, no, cancel };

struct MessageBoxInfo {
  std::string text;
  std::string title;
  BoxIcon icon = BoxIcon::none;
  BoxButtons buttons = BoxButtons::ok;
};

// One item of a drop-down menu; `separator` items have a name and no action.
struct MenuItemInfo {
  std::string menu;      // name of the menu that holds it
  std::string name;      // control name, with an index as "compression(4)"
  std::string caption;   // "&" marks the access key
  bool checked = false;
  bool separator = false;
  std::string shortcut;  // "Ctrl+N" or empty
};

// One toolbar button; a placeholder reserves `width` twips for another control.
struct ToolButtonInfo {
  std::string key;
  std::string tool_tip;
  std::string image;     // name of the icon in the toolbar's image list
  bool separator = false;
  bool placeholder = false;
  int width = 0;
};

// What a file dialog asks for. `filter` is "Description|pattern".
struct FileDialogRequest {
  std::string title;
  std::string filter;
  bool save = false;             // save-style dialog, else open-style
  bool multi_select = false;
  bool must_exist = false;
  bool confirm_replace = false;  // ask before choosing an existing file
  bool hide_read_only = true;
};

// Chosen files as full paths, and the file-name part of the first one. An
// empty list means the dialog was cancelled.
struct FileDialogResult {
  std::vector<std::string> files;
  std::string title;
  bool cancelled() const { return files.empty(); }
};


// What the toolkit reports to the application.
class ToolkitEvents {
 public:
  virtual ~ToolkitEvents() = default;
  virtual void menu_click(const std::string &name) = 0;
  virtual void tool_button_click(const std::string &key) = 0;
  virtual void drop_down_change(const std::string &name, int index) = 0;
  virtual void main_resize() = 0;
  // The main window is closing (unload).
  // False keeps the window open (a library run is still in progress).
  virtual bool main_unload() = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  virtual void set_events(ToolkitEvents *events) = 0;

  // Main window.
  virtual void set_caption(const std::string &caption) = 0;
  virtual std::string caption() const = 0;
  virtual TwipsRect window_rect() const = 0;
  virtual void set_window_rect(const TwipsRect &rect) = 0;
  virtual bool minimized() const = 0;
  virtual void show_main_window() = 0;
  // Closes the main window; the unload event runs before it disappears.
  virtual void close_main_window() = 0;
  // Opaque handle that the libraries keep as their owner window.
  virtual void *window_handle() = 0;

  // Menus.
  virtual void add_menu(const std::string &name, const std::string &caption) = 0;
  virtual void add_menu_item(const MenuItemInfo &item) = 0;
  virtual void set_checked(const std::string &name, bool checked) = 0;
  virtual bool checked(const std::string &name) const = 0;
  virtual void set_enabled(const std::string &name, bool enabled) = 0;
  virtual bool enabled(const std::string &name) const = 0;

  // Toolbar; buttons are numbered from 1 in the order added.
  virtual void add_tool_button(const ToolButtonInfo &button) = 0;
  virtual void set_tool_button_enabled(int index, bool enabled) = 0;
  virtual bool tool_button_enabled(int index) const = 0;
  virtual TwipsRect tool_button_rect(int index) const = 0;
  virtual void set_toolbar_visible(bool visible) = 0;
  virtual bool toolbar_visible() const = 0;

  // The drop-down list placed over a toolbar placeholder. Selecting an entry
  // from code does not raise drop_down_change.
  virtual void add_drop_down(const std::string &name, const std::vector<std::string> &entries) = 0;
  virtual void place_drop_down(const std::string &name, const TwipsRect &rect) = 0;
  virtual void select_drop_down(const std::string &name, int index) = 0;
  virtual int drop_down_index(const std::string &name) const = 0;
  virtual void set_drop_down_visible(const std::string &name, bool visible) = 0;
  virtual bool drop_down_visible(const std::string &name) const = 0;

  // Status bar: the text panel; the date and time panels keep themselves.
  virtual void set_status_text(const std::string &text) = 0;
  virtual std::string status_text() const = 0;
  virtual void set_status_bar_visible(bool visible) = 0;
  virtual bool status_bar_visible() const = 0;

  // The listing grid.
  virtual Grid &grid() = 0;

  // Dialogs and boxes; each returns when the user has answered.
  virtual FileDialogResult file_dialog(const FileDialogRequest &request) = 0;
  virtual BoxAnswer message_box(const MessageBoxInfo &box) = 0;

  // Modal forms: each returns when the form is hidden or unloaded.
  virtual void show_extractor(ExtractorForm &form) = 0;
  virtual void show_splash(SplashForm &form) = 0;
  // Mounted file systems, shown by the extraction dialog's drive list.
  virtual std::vector<std::string> drives() const = 0;

  // Lets waiting window events run (repaint) during a library run.
  virtual void process_events() = 0;

  // Per-user settings store (application, section, key); values are text.
  virtual std::string get_setting(const std::string &application, const std::string &section,
                                  const std::string &key, const std::string &fallback) const = 0;
  virtual void save_setting(const std::string &application, const std::string &section,
                            const std::string &key, const std::string &value) = 0;

  // Files: copy replacing the target; delete, true when the file is gone
  // afterwards (also when it never existed); false when it failed.
  virtual bool copy_file(const std::string &from, const std::string &to) = 0;
  virtual bool delete_file(const std::string &path) = 0;

  // Shows `topic` of the help pages in `help_folder`.
  virtual void show_help(const std::string &help_folder, const std::string &topic) = 0;

  // The folder that holds the program.
  virtual std::string program_folder() const = 0;
};

}  // namespace quenza

// The desktop toolkit on Qt 6 Widgets: a main window with menu bar, toolbar
// and its drop-down list, status bar with live date and time, the listing
// grid, file dialogs, message boxes, the two forms, settings and help pages.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

// Only forward declarations of these Qt classes are needed, because this header uses them solely
// through pointers. That keeps the Qt widget headers out of every file that includes it.
class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QSettings;
class QToolBar;
class QWidget;

namespace quenza {

// Both are only declared here, so their full definitions must be visible wherever the destructor
// is defined.
class QtGrid;
class QuenzaWindow;

class QtToolkit : public Toolkit {
 public:
  // Needs a QApplication. Settings go to the per-user store of Qt, or to the
  // INI file `settings_file` when it is given (tests).
  explicit QtToolkit(const QString &settings_file = QString());
  // The destructor is declared here and defined elsewhere because std::unique_ptr can only destroy
  // QuenzaWindow and QtGrid where those types are complete.
  ~QtToolkit() override;

  // Only the pointer is stored. It is nullptr until this is first called, and a later call
  // replaces it.
  void set_events(ToolkitEvents *events) override { events_ = events; }
  ToolkitEvents *events() const { return events_; }

  void set_caption(const std::string &caption) override;
  std::string caption() const override;
  TwipsRect window_rect() const override;
  void set_window_rect(const TwipsRect &rect) override;
  bool minimized() const override;
  void show_main_window() override;
  void close_main_window() override;
  void *window_handle() override;

  void add_menu(const std::string &name, const std::string &caption) override;
  void add_menu_item(const MenuItemInfo &item) override;
  void set_checked(const std::string &name, bool checked) override;
  bool checked(const std::string &name) const override;
  void set_enabled(const std::string &name, bool enabled) override;
  bool enabled(const std::string &name) const override;

  void add_tool_button(const ToolButtonInfo &button) override;
  void set_tool_button_enabled(int index, bool enabled) override;
  bool tool_button_enabled(int index) const override;
  TwipsRect tool_button_rect(int index) const override;
  void set_toolbar_visible(bool visible) override;
  bool toolbar_visible() const override;

  void add_drop_down(const std::string &name, const std::vector<std::string> &entries) override;
  void place_drop_down(const std::string &name, const TwipsRect &rect) override;
  void select_drop_down(const std::string &name, int index) override;
  int drop_down_index(const std::string &name) const override;
  void set_drop_down_visible(const std::string &name, bool visible) override;
  bool drop_down_visible(const std::string &name) const override;

  void set_status_text(const std::string &text) override;
  std::string status_text() const override;
  void set_status_bar_visible(bool visible) override;
  bool status_bar_visible() const override;

  Grid &grid() override;

  FileDialogResult file_dialog(const FileDialogRequest &request) override;
  BoxAnswer message_box(const MessageBoxInfo &box) override;
  void show_extractor(ExtractorForm &form) override;
  void show_splash(SplashForm &form) override;
  std::vector<std::string> drives() const override;
  void process_events() override;

  std::string get_setting(const std::string &application, const std::string &section, const std::string &key,
                          const std::string &fallback) const override;
  void save_setting(const std::string &application, const std::string &section, const std::string &key,
                    const std::string &value) override;
  bool copy_file(const std::string &from, const std::string &to) override;
  bool delete_file(const std::string &path) override;
  void show_help(const std::string &help_folder, const std::string &topic) override;
  std::string program_folder() const override;

  // For tests and the screenshot program.
  QMainWindow *main_window() const;
  QAction *action(const std::string &name) const;
  QToolBar *toolbar() const { return toolbar_; }
  QComboBox *sorter() const { return sorter_; }
  QWidget *help_viewer() const { return help_viewer_; }

 private:
  // Members are destroyed in reverse order of declaration, so grid_ is destroyed before window_.
  std::unique_ptr<QuenzaWindow> window_;
  std::unique_ptr<QtGrid> grid_;
  ToolkitEvents *events_ = nullptr;
  QString settings_file_;
  std::map<std::string, QMenu *> menus_;
  std::map<std::string, QAction *> actions_;
  std::map<std::string, bool> checks_;
  std::vector<QAction *> tool_actions_;
  // These raw pointers start as nullptr. The accessors above return them unchanged, so callers get
  // nullptr for any that have not been set yet.
  QToolBar *toolbar_ = nullptr;
  QComboBox *sorter_ = nullptr;
  bool selecting_sorter_ = false;
  QLabel *status_panel_ = nullptr;
  QWidget *help_viewer_ = nullptr;
};

}  // namespace quenza

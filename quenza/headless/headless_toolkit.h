// The headless toolkit: records every caption, status text, box, dialog,
// menu state and grid cell, and answers dialogs, boxes and forms from a
// script that the test gives. No window system is needed.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace quenza {

struct RecordedMenuItem {
  MenuItemInfo info;
  bool checked = false;
  bool enabled = true;
};

struct RecordedToolButton {
  ToolButtonInfo info;
  bool enabled = true;
};

struct RecordedBox {
  MessageBoxInfo box;
  BoxAnswer answer = BoxAnswer::ok;
};

class HeadlessToolkit : public Toolkit {
 public:
  HeadlessToolkit();

  // --- Script given by the test -------------------------------------------
  // Answers for yes/no boxes in order; without one a yes/no box answers No.
  // OK boxes always answer OK and take no answer from this queue.
  std::deque<BoxAnswer> box_answers;
  // Results for file dialogs in order; without one a dialog is cancelled.
  std::deque<FileDialogResult> dialog_answers;
  // What the user does in the extraction dialog; without it, Cancel.
  std::function<void(ExtractorForm &)> extractor_script;
  // What happens to the splash/About window; without it the timer ticks
  // when it is enabled and the user clicks otherwise.
  std::function<void(SplashForm &)> splash_script;
  // Called with every box before it is answered (the user acting while it is up).
  std::function<void(const MessageBoxInfo &)> on_box;
  std::vector<std::string> drive_list{"/"};
  std::map<std::string, std::string> settings;  // "application/section/key"
  std::string program_folder_path = "/nonexistent-program-folder";
  bool window_minimized = false;

  // --- Record -------------------------------------------------------------
  std::vector<std::string> captions;
  std::vector<std::string> status_texts;
  std::vector<RecordedBox> boxes;
  std::vector<FileDialogRequest> dialogs;
  std::vector<std::string> menus;
  std::map<std::string, RecordedMenuItem> menu_items;
  std::vector<std::string> menu_order;
  std::vector<RecordedToolButton> tool_buttons;
  std::vector<std::string> sorter_entries;
  TwipsRect sorter_rect;
  std::vector<std::pair<std::string, std::string>> help_shown;  // folder, topic
  struct SplashShowing {
    bool ok_visible;
    bool timer_enabled;
    int timer_interval;
  };
  std::vector<SplashShowing> splash_showings;
  int extractor_showings = 0;
  int event_runs = 0;
  bool main_window_shown = false;
  bool main_window_closed = false;

  // --- Driving the window as a user would ---------------------------------
  void click_menu(const std::string &name);
  void click_tool_button(const std::string &key);
  void choose_drop_down(const std::string &name, int index);
  void resize_window(const TwipsRect &rect);
  // Closes the window from its close box; false when the application kept it open.
  bool close_window();

  // --- Toolkit ------------------------------------------------------------
  void set_events(ToolkitEvents *events) override { events_ = events; }
  void set_caption(const std::string &caption) override;
  std::string caption() const override { return caption_; }
  TwipsRect window_rect() const override { return window_; }
  void set_window_rect(const TwipsRect &rect) override { window_ = rect; }
  bool minimized() const override { return window_minimized; }
  void show_main_window() override { main_window_shown = true; }
  void close_main_window() override;
  void *window_handle() override { return this; }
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
  void set_toolbar_visible(bool visible) override { toolbar_visible_ = visible; }
  bool toolbar_visible() const override { return toolbar_visible_; }
  void add_drop_down(const std::string &name, const std::vector<std::string> &entries) override;
  void place_drop_down(const std::string &name, const TwipsRect &rect) override;
  void select_drop_down(const std::string &name, int index) override;
  int drop_down_index(const std::string &name) const override;
  void set_drop_down_visible(const std::string &name, bool visible) override;
  bool drop_down_visible(const std::string &name) const override;
  void set_status_text(const std::string &text) override;
  std::string status_text() const override { return status_; }
  void set_status_bar_visible(bool visible) override { status_bar_visible_ = visible; }
  bool status_bar_visible() const override { return status_bar_visible_; }
  Grid &grid() override { return grid_; }
  FileDialogResult file_dialog(const FileDialogRequest &request) override;
  BoxAnswer message_box(const MessageBoxInfo &box) override;
  void show_extractor(ExtractorForm &form) override;
  void show_splash(SplashForm &form) override;
  std::vector<std::string> drives() const override { return drive_list; }
  void process_events() override { ++event_runs; }
  std::string get_setting(const std::string &application, const std::string &section, const std::string &key,
                          const std::string &fallback) const override;
  void save_setting(const std::string &application, const std::string &section, const std::string &key,
                    const std::string &value) override;
  bool copy_file(const std::string &from, const std::string &to) override;
  bool delete_file(const std::string &path) override;
  void show_help(const std::string &help_folder, const std::string &topic) override;
  std::string program_folder() const override { return program_folder_path; }

 private:
  ToolkitEvents *events_ = nullptr;
  std::string caption_;
  std::string status_;
  TwipsRect window_;
  bool toolbar_visible_ = true;
  bool status_bar_visible_ = true;
  int sorter_index_ = -1;
  bool sorter_visible_ = true;
  GridData grid_{2, 9};
};

}  // namespace quenza

// The headless toolkit's bookkeeping and scripted answers. Toolbar buttons are
// laid out as a real toolbar would: 345 twips per button, 120 per separator,
// placeholders as wide as they ask.
#include "headless/headless_toolkit.h"

#include "toolkit/file_operations.h"

namespace quenza {

namespace {

// The button width also serves as the height of every button rectangle that tool_button_rect
// returns, and toolbar_top is the top of each one.
constexpr int button_width = 345;
constexpr int separator_width = 120;
constexpr int toolbar_top = 45;

// Settings are kept flat in one map under a joined key, for example application "A", section "S"
// and key "K" give "A/S/K".
std::string setting_key(const std::string &application, const std::string &section, const std::string &key) {
  return application + "/" + section + "/" + key;
}

}  // namespace

HeadlessToolkit::HeadlessToolkit() = default;

void HeadlessToolkit::click_menu(const std::string &name) {
  // Separators are skipped as well, so only an enabled, non-separator item that was added through
  // add_menu_item reaches the events.
  auto item = menu_items.find(name);
  // A disabled or unknown item cannot be clicked.
  if (item == menu_items.end() || !item->second.enabled || item->second.info.separator) return;
  // Before set_events is called there is no receiver, and the click has no effect.
  if (events_ != nullptr) events_->menu_click(name);
}

// The first non-separator button with this key decides the outcome: if it is disabled, the search
// stops and any later button with the same key is never reached.
void HeadlessToolkit::click_tool_button(const std::string &key) {
  for (const RecordedToolButton &button : tool_buttons) {
    if (button.info.key != key || button.info.separator) continue;
    if (!button.enabled) return;
    if (events_ != nullptr) events_->tool_button_click(key);
    return;
  }
}

// Unlike select_drop_down, this raises drop_down_change as a user's choice would. The name is
// ignored because only the one sorter list is kept, and an index outside the entries is dropped
// without an event.
void HeadlessToolkit::choose_drop_down(const std::string &name, int index) {
  if (index < 0 || index >= static_cast<int>(sorter_entries.size())) return;
  sorter_index_ = index;
  if (events_ != nullptr) events_->drop_down_change(name, index);
}

void HeadlessToolkit::resize_window(const TwipsRect &rect) {
  window_ = rect;
  if (events_ != nullptr) events_->main_resize();
}

bool HeadlessToolkit::close_window() {
  // Once closed, the window stays closed, and main_unload is not asked a second time.
  if (main_window_closed) return true;
  // A false answer from main_unload keeps the window open.
  if (events_ != nullptr && !events_->main_unload()) return false;
  main_window_closed = true;
  return true;
}

void HeadlessToolkit::set_caption(const std::string &caption) {
  caption_ = caption;
  captions.push_back(caption);
}

// The application's close goes through the same path, so its own main_unload can still refuse, and
// the result is discarded.
void HeadlessToolkit::close_main_window() { close_window(); }

void HeadlessToolkit::add_menu(const std::string &name, const std::string &caption) {
  menus.push_back(name + "=" + caption);
}

void HeadlessToolkit::add_menu_item(const MenuItemInfo &item) {
  // Adding a name twice replaces its record, enabled again and checked as the info says, but the
  // name is appended to menu_order a second time.
  menu_items[item.name] = {item, item.checked, true};
  menu_order.push_back(item.name);
}

void HeadlessToolkit::set_checked(const std::string &name, bool checked) {
  // Unknown names are ignored here; checked and enabled report false for them.
  auto item = menu_items.find(name);
  if (item != menu_items.end()) item->second.checked = checked;
}

bool HeadlessToolkit::checked(const std::string &name) const {
  auto item = menu_items.find(name);
  return item != menu_items.end() && item->second.checked;
}

void HeadlessToolkit::set_enabled(const std::string &name, bool enabled) {
  auto item = menu_items.find(name);
  if (item != menu_items.end()) item->second.enabled = enabled;
}

bool HeadlessToolkit::enabled(const std::string &name) const {
  auto item = menu_items.find(name);
  return item != menu_items.end() && item->second.enabled;
}

void HeadlessToolkit::add_tool_button(const ToolButtonInfo &button) { tool_buttons.push_back({button, true}); }

void HeadlessToolkit::set_tool_button_enabled(int index, bool enabled) {
  // Button indexes count from 1 in the order the buttons were added, and out-of-range indexes are
  // ignored.
  if (index >= 1 && index <= static_cast<int>(tool_buttons.size())) tool_buttons[index - 1].enabled = enabled;
}

bool HeadlessToolkit::tool_button_enabled(int index) const {
  return index >= 1 && index <= static_cast<int>(tool_buttons.size()) && tool_buttons[index - 1].enabled;
}

// Each left edge is the sum of the widths before it. For a button, a separator and a button, index
// 3 gives left 345 + 120 = 465 and the rectangle {465, 45, 345, 345}. An index that matches no
// button gives an empty rectangle.
TwipsRect HeadlessToolkit::tool_button_rect(int index) const {
  int left = 0;
  for (int i = 1; i <= static_cast<int>(tool_buttons.size()); ++i) {
    const ToolButtonInfo &button = tool_buttons[i - 1].info;
    int width = button.separator ? separator_width : button.placeholder ? button.width : button_width;
    if (i == index) return {left, toolbar_top, width, button_width};
    left += width;
  }
  return {};
}

void HeadlessToolkit::add_drop_down(const std::string &, const std::vector<std::string> &entries) {
  // Replacing the entries leaves sorter_index_ as it was.
  sorter_entries = entries;
}

void HeadlessToolkit::place_drop_down(const std::string &, const TwipsRect &rect) { sorter_rect = rect; }

void HeadlessToolkit::select_drop_down(const std::string &, int index) {
  // This is the program's own selection, so no drop_down_change is raised.
  if (index >= 0 && index < static_cast<int>(sorter_entries.size())) sorter_index_ = index;
}

int HeadlessToolkit::drop_down_index(const std::string &) const { return sorter_index_; }

void HeadlessToolkit::set_drop_down_visible(const std::string &, bool visible) { sorter_visible_ = visible; }

bool HeadlessToolkit::drop_down_visible(const std::string &) const { return sorter_visible_; }

void HeadlessToolkit::set_status_text(const std::string &text) {
  status_ = text;
  status_texts.push_back(text);
}

FileDialogResult HeadlessToolkit::file_dialog(const FileDialogRequest &request) {
  // Every request is recorded, even when no scripted answer remains; the default result then
  // stands for a cancelled dialog.
  dialogs.push_back(request);
  if (dialog_answers.empty()) return {};
  FileDialogResult result = dialog_answers.front();
  dialog_answers.pop_front();
  return result;
}

BoxAnswer HeadlessToolkit::message_box(const MessageBoxInfo &box) {
  // on_box runs before the answer is chosen, so a test can act while the box is up.
  if (on_box) on_box(box);
  BoxAnswer answer = BoxAnswer::ok;
  // OK-only boxes take nothing from box_answers. Yes/no boxes default to No, and other button sets
  // default to OK.
  if (box.buttons != BoxButtons::ok) {
    answer = box.buttons == BoxButtons::yes_no ? BoxAnswer::no : BoxAnswer::ok;
    if (!box_answers.empty()) {
      answer = box_answers.front();
      box_answers.pop_front();
    }
  }
  boxes.push_back({box, answer});
  return answer;
}

void HeadlessToolkit::show_extractor(ExtractorForm &form) {
  ++extractor_showings;
  if (extractor_script)
    extractor_script(form);
  else
    form.cancel();
}

void HeadlessToolkit::show_splash(SplashForm &form) {
  // The state is recorded before any script runs, so the record shows the window as it was opened.
  splash_showings.push_back({form.ok_visible(), form.timer_enabled(), form.timer_interval()});
  if (splash_script) {
    splash_script(form);
  } else if (form.timer_enabled()) {
    form.timer_tick();
  } else {
    form.click();
  }
}

std::string HeadlessToolkit::get_setting(const std::string &application, const std::string &section,
                                         const std::string &key, const std::string &fallback) const {
  auto value = settings.find(setting_key(application, section, key));
  // A key that was never saved returns the fallback.
  return value != settings.end() ? value->second : fallback;
}

void HeadlessToolkit::save_setting(const std::string &application, const std::string &section,
                                   const std::string &key, const std::string &value) {
  settings[setting_key(application, section, key)] = value;
}

bool HeadlessToolkit::copy_file(const std::string &from, const std::string &to) { return copy_replacing(from, to); }

bool HeadlessToolkit::delete_file(const std::string &path) { return delete_if_present(path); }

void HeadlessToolkit::show_help(const std::string &help_folder, const std::string &topic) {
  // Help requests are only recorded; nothing is opened.
  help_shown.emplace_back(help_folder, topic);
}

}  // namespace quenza

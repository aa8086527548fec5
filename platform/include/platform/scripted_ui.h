// A scriptable user-interface provider for tests: records every box, dialog,
// window text and message pump, and answers from queues the test fills, with
// the default provider's answers once a queue is empty.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui_provider.h"

namespace platform {

class ScriptedUi : public UiProvider {
 public:
  struct BoxRecord {
    void *owner = nullptr;
    std::string text, caption;
    unsigned style = 0;
    int answer = 0;
  };
  struct DialogRecord {
    void *instance = nullptr;
    int resource = 0;
    void *owner = nullptr;
    intptr_t init_param = 0;
    std::map<int, std::string> item_texts;  // last text set per item
    std::vector<int> commands;              // buttons pressed, in order
    bool moved = false;                     // move_window was called for it
    intptr_t result = -1;                   // value given to end_dialog
  };

  // Installs itself while alive (and restores the default when destroyed).
  ScriptedUi() { install_ui(this); }
  ~ScriptedUi() override { install_ui(nullptr); }
  ScriptedUi(const ScriptedUi &) = delete;
  ScriptedUi &operator=(const ScriptedUi &) = delete;

  // Answers for the next boxes (answer_ok, answer_cancel, answer_yes, answer_no).
  void queue_box_answer(int answer) { box_answers_.push_back(answer); }
  // Buttons for the next dialog commands (button_yes .. button_no_to_all).
  void queue_dialog_answer(int button) { dialog_answers_.push_back(button); }
  // Button used when the dialog queue is empty (default button_no).
  void set_default_dialog_answer(int button) { default_dialog_answer_ = button; }
  // Called on every pump_messages (for example to abort a run from "the user").
  void on_pump(std::function<void()> action) { pump_action_ = std::move(action); }
  // Called for every box after it is recorded and before it is answered (for
  // example to "insert the next disk" by pointing TORVIK_DRIVES elsewhere).
  void on_box(std::function<void(const BoxRecord &)> action) { box_action_ = std::move(action); }

  const std::vector<BoxRecord> &boxes() const { return boxes_; }
  const std::vector<DialogRecord> &dialogs() const { return dialogs_; }
  const std::vector<std::pair<void *, std::string>> &window_texts() const { return window_texts_; }
  int pump_count() const { return pump_count_; }

  int message_box(void *owner, const std::string &text, const std::string &caption,
                  unsigned style) override;
  intptr_t dialog_box(void *instance, int resource, void *owner, DialogProcedure procedure,
                      intptr_t init_param) override;
  void set_dialog_item_text(void *dialog, int item, const std::string &text) override;
  void end_dialog(void *dialog, intptr_t result) override;
  Rect desktop_rect() override;
  Rect window_rect(void *window) override;
  void move_window(void *window, int left, int top) override;
  void set_window_text(void *window, const std::string &text) override;
  void pump_messages() override;

 private:
  struct OpenDialog;
  std::deque<int> box_answers_, dialog_answers_;
  int default_dialog_answer_ = button_no;
  std::function<void()> pump_action_;
  std::function<void(const BoxRecord &)> box_action_;
  std::vector<BoxRecord> boxes_;
  std::vector<DialogRecord> dialogs_;
  std::vector<std::pair<void *, std::string>> window_texts_;
  std::vector<OpenDialog *> open_dialogs_;
  int pump_count_ = 0;
};

}  // namespace platform

// The scriptable test provider: records every box, dialog, window text and
// message pump, and answers from the test's queues, then as the default does.
#include "platform/scripted_ui.h"

#include "dialog_session.h"

namespace platform {

// Links a running session to its entry in dialogs_ by index, which stays valid when nested dialogs
// push more records.
struct ScriptedUi::OpenDialog {
  DialogSession session;
  std::size_t record = 0;  // index into dialogs_
};

int ScriptedUi::message_box(void *owner, const std::string &text, const std::string &caption,
                            unsigned style) {
  int answer;
  // Queued answers are used first, in order; only once the queue is empty does the default
  // provider answer.
  if (!box_answers_.empty()) {
    answer = box_answers_.front();
    box_answers_.pop_front();
  } else {
    answer = default_ui().message_box(owner, text, caption, style);
  }
  boxes_.push_back(BoxRecord{owner, text, caption, style, answer});
  // The action runs after the record is stored, so it sees the final answer.
  if (box_action_) box_action_(boxes_.back());
  return answer;
}

intptr_t ScriptedUi::dialog_box(void *instance, int resource, void *owner, DialogProcedure procedure,
                                intptr_t init_param) {
  // open lives in this frame, so its pointer in open_dialogs_ is valid only until the pop below;
  // nested calls push and pop in last-in, first-out order.
  OpenDialog open;
  open.record = dialogs_.size();
  DialogRecord record;
  record.instance = instance;
  record.resource = resource;
  record.owner = owner;
  record.init_param = init_param;
  dialogs_.push_back(std::move(record));
  open_dialogs_.push_back(&open);
  // The callback supplies each button the session asks for, taking the next queued dialog answer
  // or else default_dialog_answer_, and logs it in the record's commands.
  intptr_t result = open.session.run(procedure, init_param, [this, &open] {
    int button = default_dialog_answer_;
    if (!dialog_answers_.empty()) {
      button = dialog_answers_.front();
      dialog_answers_.pop_front();
    }
    dialogs_[open.record].commands.push_back(button);
    return button;
  });
  open_dialogs_.pop_back();
  // Copies the session's final item texts over the record, after any earlier updates.
  dialogs_[open.record].item_texts = open.session.item_texts;
  dialogs_[open.record].result = result;
  return result;
}

void ScriptedUi::set_dialog_item_text(void *dialog, int item, const std::string &text) {
  // A dialog handle is the address of its session; handles of dialogs not open are ignored.
  for (OpenDialog *open : open_dialogs_) {
    if (&open->session == dialog) {
      open->session.item_texts[item] = text;
      dialogs_[open->record].item_texts[item] = text;
    }
  }
}

void ScriptedUi::end_dialog(void *dialog, intptr_t result) {
  for (OpenDialog *open : open_dialogs_) {
    if (&open->session == dialog) {
      open->session.ended = true;
      open->session.result = result;
    }
  }
}

Rect ScriptedUi::desktop_rect() { return Rect{0, 0, 1024, 768}; }

Rect ScriptedUi::window_rect(void *window) {
  for (OpenDialog *open : open_dialogs_) {
    if (&open->session == window) return open->session.rect;
  }
  return Rect{};
}

void ScriptedUi::move_window(void *window, int left, int top) {
  for (OpenDialog *open : open_dialogs_) {
    if (&open->session == window) {
      Rect &r = open->session.rect;
      // Width and height are kept: {10, 20, 110, 70} moved to (200, 300) becomes {200, 300, 300,
      // 350}.
      r = Rect{left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
      dialogs_[open->record].moved = true;
    }
  }
}

void ScriptedUi::set_window_text(void *window, const std::string &text) {
  // Texts are recorded for any handle, open dialog or not.
  window_texts_.emplace_back(window, text);
}

void ScriptedUi::pump_messages() {
  ++pump_count_;
  if (pump_action_) pump_action_();
}

}  // namespace platform

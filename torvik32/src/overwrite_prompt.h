// Overwrite confirmation: asks whether a file replaces the archive entry of
// the same name, through the OverwritePrompt message when a callback is
// installed, else through the library's four-button dialog (resource 101).
#pragma once

#include <cstdint>
#include <string>

#include "common/messages.h"

namespace torvik32 {

// Answers shared by both libraries' prompts.
enum : uint16_t { answer_yes = 0, answer_yes_to_all = 1, answer_no = 2, answer_no_to_all = 3 };

// Command identifiers of dialog 101. "Yes to all" is not 2, because the
// platform sends 2 for Escape and for closing the dialog, and a cancel gesture
// must not replace every later entry.
enum : int {
  overwrite_button_yes = 1,
  overwrite_button_cancel = 2,
  overwrite_button_no = 3,
  overwrite_button_no_to_all = 4,
  overwrite_button_yes_to_all = 5,
  overwrite_text_item = 200,
  overwrite_dialog_resource = 101,
};

struct OverwriteQuestion {
  std::string archive_name;
  std::string stored_name;
  uint32_t existing_size = 0;
  uint32_t existing_date_time = 0;
  uint32_t new_size = 0;
  uint32_t new_date_time = 0;
};

// Asks the question and returns the answer (0..3), which is also kept in
// `last_answer`. With a callback the reply to OverwritePrompt is the answer;
// without one the dialog is shown, owned by `parent_window`; a dialog that
// cannot be shown leaves `last_answer` as it was.
uint16_t prompt_overwrite(const OverwriteQuestion &question, common::MessageSender &sender,
                          const common::CallbackSlots &slots, uint16_t &last_answer);

// The dialog's text ("/" shown as "\").
std::string overwrite_dialog_text(const OverwriteQuestion &question);

// The answer that a dialog command stands for.
uint16_t answer_for_command(uintptr_t command);

}  // namespace torvik32

// Overwrite confirmation: asks whether a file replaces the archive entry of
// the same name, through the OverwritePrompt message when a callback is
// installed, else through the library's four-button dialog (resource 101).
#pragma once

#include <cstdint>
#include <string>

#include "common/messages.h"
#include "platform/ui_provider.h"

namespace torvik32 {

// Answers shared by both libraries' prompts.
enum : uint16_t {
  answer_yes = TORVIK_ANSWER_REPLACE,
  answer_yes_to_all = TORVIK_ANSWER_REPLACE_ALL,
  answer_no = TORVIK_ANSWER_KEEP,
  answer_no_to_all = TORVIK_ANSWER_KEEP_ALL,
};

// Command identifiers of dialog 101: the platform's four-button dialog, whose
// "Yes to all" is not the identifier that Escape and closing the dialog send.
enum : int {
  overwrite_button_yes = platform::button_yes,
  overwrite_button_cancel = platform::button_cancel,
  overwrite_button_no = platform::button_no,
  overwrite_button_no_to_all = platform::button_no_to_all,
  overwrite_button_yes_to_all = platform::button_yes_to_all,
  overwrite_text_item = platform::item_overwrite_text,
  overwrite_dialog_resource = platform::dialog_overwrite,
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

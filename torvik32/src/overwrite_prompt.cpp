// The overwrite prompt and the exported procedure of its dialog.
#include "overwrite_prompt.h"

#include <algorithm>

#include "common/dos_date_time.h"
#include "platform/ui_provider.h"
#include "torvik32.h"
#include "torvik_state.h"

namespace torvik32 {

// Builds three paragraphs: the question naming the archive, then the existing file and the new
// file, each with size and date under the same stored name. The slash swap runs over the whole
// finished text, archive name and dates included.
std::string overwrite_dialog_text(const OverwriteQuestion &q) {
  common::MessageBuffer text;
  std::string existing_date = common::prompt_date_text(q.existing_date_time);
  std::string new_date = common::prompt_date_text(q.new_date_time);
  text.append("A file with this name already exists within the archive %s. Do you wish to overwrite it?\n\n",
              q.archive_name.c_str());
  text.append("Existing file: %s\n%li bytes  %s\n\n", q.stored_name.c_str(), static_cast<long>(q.existing_size),
              existing_date.c_str());
  text.append("New file: %s\n%li bytes  %s", q.stored_name.c_str(), static_cast<long>(q.new_size),
              new_date.c_str());
  std::string out = text.c_str();
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Cancel, which Escape and closing the dialog send, counts as No, so the entry is kept; any
// command id not listed here yields Yes.
uint16_t answer_for_command(uintptr_t command) {
  switch (command) {
    case overwrite_button_yes: return answer_yes;
    case overwrite_button_yes_to_all: return answer_yes_to_all;
    case overwrite_button_cancel:
    case overwrite_button_no: return answer_no;
    case overwrite_button_no_to_all: return answer_no_to_all;
    default: return answer_yes;
  }
}

uint16_t prompt_overwrite(const OverwriteQuestion &q, common::MessageSender &sender,
                          const common::CallbackSlots &slots, uint16_t &last_answer) {
  if (slots.has_callback()) {
    std::string existing_date = common::prompt_date_text(q.existing_date_time);
    std::string new_date = common::prompt_date_text(q.new_date_time);
    sender.begin(common::OverwritePrompt);
    // Seven fields, each closed by '|': archive, stored name, existing size, existing date, stored
    // name again, new size, new date.
    sender.buffer().append("%s|%s|%lu|%s|%s|%lu|%s|", q.archive_name.c_str(), q.stored_name.c_str(),
                           static_cast<unsigned long>(q.existing_size), existing_date.c_str(),
                           q.stored_name.c_str(), static_cast<unsigned long>(q.new_size), new_date.c_str());
    // The callback's reply is cut to 16 bits and taken as the answer as it is, with no mapping.
    last_answer = static_cast<uint16_t>(sender.send(common::OverwritePrompt));
    return last_answer;
  }
  // The text lives until this function returns, so the pointer handed to the dialog as its init
  // parameter stays valid for the whole dialog_box call.
  std::string text = overwrite_dialog_text(q);
  // The dialog procedure stores the answer in the state record; start from
  // the answer in force so a dialog that cannot be shown changes nothing.
  torvik_state().overwrite_answer = last_answer;
  platform::ui().dialog_box(nullptr, overwrite_dialog_resource, slots.parent_window, zip__DlgBoxProc,
                            reinterpret_cast<intptr_t>(text.c_str()));
  // Reads back what the procedure stored, or the value written just before if the procedure never
  // ran.
  last_answer = torvik_state().overwrite_answer;
  return last_answer;
}

}  // namespace torvik32

// Handles only the init and command messages and returns 1 for them; any other message, or one
// whose handling threw, returns 0.
extern "C" TORVIK_API intptr_t TORVIK_CALL zip__DlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                           intptr_t lparam) {
  try {
    platform::UiProvider &ui = platform::ui();
    if (message == platform::dialog_init) {
      platform::Rect desktop = ui.desktop_rect();
      platform::Rect own = ui.window_rect(dialog);
      int width = own.right - own.left;
      int height = own.bottom - own.top;
      // Centres against the desktop's right and bottom edges: a 1920x1080 desktop and a 400x300
      // dialog give 760, 390.
      ui.move_window(dialog, (desktop.right - width) / 2, (desktop.bottom - height) / 2);
      const char *text = reinterpret_cast<const char *>(lparam);
      ui.set_dialog_item_text(dialog, torvik32::overwrite_text_item, text ? text : "");
      return 1;
    }
    if (message == platform::dialog_command) {
      // Only the low 16 bits of wparam carry the command id, so 0x00010006 is read as 6. The
      // answer goes into the state record before end_dialog, so prompt_overwrite can read it once
      // the call returns.
      torvik_state().overwrite_answer = torvik32::answer_for_command(wparam & 0xFFFF);
      ui.end_dialog(dialog, torvik_state().overwrite_answer);
      return 1;
    }
  } catch (...) {
    // Nothing may cross the C API; an unhandled message is reported as such.
  }
  return 0;
}

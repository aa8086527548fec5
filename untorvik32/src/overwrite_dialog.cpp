// The overwrite dialog's procedure, exported as UnzipDlgBoxProc: centres the
// four-button dialog, shows the question and ends it with the chosen answer.
#include <string>

#include "platform/ui_provider.h"
#include "untorvik32.h"

extern "C" UNTORVIK_API intptr_t UNTORVIK_CALL UnzipDlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                              intptr_t lparam) {
  try {
    auto &ui = platform::ui();
    if (message == platform::dialog_init) {
      platform::Rect desktop = ui.desktop_rect();
      platform::Rect own = ui.window_rect(dialog);
      int width = own.right - own.left;
      int height = own.bottom - own.top;
      ui.move_window(dialog, (desktop.right - width) / 2, (desktop.bottom - height) / 2);
      // The dialog is opened with the question text as its parameter.
      const char *text = reinterpret_cast<const char *>(lparam);
      ui.set_dialog_item_text(dialog, platform::item_overwrite_text, text ? text : "");
      return 1;
    }
    if (message == platform::dialog_command) {
      intptr_t answer;
      switch (static_cast<int>(wparam & 0xFFFF)) {
        case platform::button_yes: answer = TORVIK_ANSWER_REPLACE; break;
        case platform::button_yes_to_all: answer = TORVIK_ANSWER_REPLACE_ALL; break;
        case platform::button_no_to_all: answer = TORVIK_ANSWER_KEEP_ALL; break;
        // No, and every way of closing the dialog without a button, keeps the file.
        default: answer = TORVIK_ANSWER_KEEP; break;
      }
      ui.end_dialog(dialog, answer);
      return 1;
    }
  } catch (...) {
    // Nothing may cross the C API; an unhandled message is reported as such.
  }
  return 0;
}

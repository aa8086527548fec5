// The user-interface provider: message boxes, the modal four-button dialog run
// through a dialog procedure, set-window-text and the message pump. The
// libraries call these in their original terms; the application installs a
// provider of its own, tests install a scripted one, and without either the
// default provider answers without a person.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform_api.h"

namespace platform {

// Message box styles and answers keep their original numeric values so that
// code ported from the original platform reads the same.
enum : unsigned {
  box_ok = 0x0,
  box_ok_cancel = 0x1,
  box_yes_no_cancel = 0x3,
  box_yes_no = 0x4,
  box_icon_error = 0x10,
  box_icon_question = 0x20,
  box_icon_warning = 0x30,
  box_icon_information = 0x40,
  box_buttons_mask = 0xF,
  box_icon_mask = 0xF0,
};
enum : int { answer_ok = 1, answer_cancel = 2, answer_yes = 6, answer_no = 7 };

// Messages a dialog procedure receives.
enum : uint32_t { dialog_init = 0x0110, dialog_command = 0x0111 };

// A dialog procedure: (dialog, message, wparam, lparam) -> non-zero when handled.
// For dialog_command, wparam carries the command (button) identifier.
using DialogProcedure = intptr_t(PLATFORM_CALL *)(void *dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The four-button overwrite dialog: its resource, its buttons (the command
// identifiers the procedure receives) and its static text item. The platform
// sends button_cancel for Escape and for closing the dialog, so no button that
// replaces files may carry that identifier.
enum : int {
  dialog_overwrite = 101,
  button_yes = 1,
  button_cancel = 2,
  button_no = 3,
  button_no_to_all = 4,
  button_yes_to_all = 5,
  item_overwrite_text = 200,
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class UiProvider {
 public:
  virtual ~UiProvider() = default;

  // Shows a box; returns answer_ok, answer_cancel, answer_yes or answer_no.
  virtual int message_box(void *owner, const std::string &text, const std::string &caption,
                          unsigned style) = 0;

  // Runs the modal dialog `resource` of the module `instance`: calls `procedure`
  // with dialog_init (lparam = init_param), then with dialog_command for the
  // button the user chose, until the procedure calls end_dialog. Returns the
  // value given to end_dialog, or -1 when the dialog cannot be created.
  virtual intptr_t dialog_box(void *instance, int resource, void *owner, DialogProcedure procedure,
                              intptr_t init_param) = 0;
  virtual void set_dialog_item_text(void *dialog, int item, const std::string &text) = 0;
  virtual void end_dialog(void *dialog, intptr_t result) = 0;
  virtual Rect desktop_rect() = 0;
  virtual Rect window_rect(void *window) = 0;
  virtual void move_window(void *window, int left, int top) = 0;

  // The platform's set-window-text message.
  virtual void set_window_text(void *window, const std::string &text) = 0;

  // Processes the calling thread's waiting window messages (a quit message is
  // left queued for the caller).
  virtual void pump_messages() = 0;
};

// The provider in force: the one installed last, else the non-interactive default.
UiProvider &ui();

// Installs a provider (not owned); nullptr restores the default.
void install_ui(UiProvider *provider);

// The non-interactive default: information boxes are acknowledged (answer_ok),
// boxes with OK and Cancel (disk prompts) are cancelled, yes/no boxes answer
// No (answer_no, also for yes/no/cancel boxes); a dialog gets dialog_init
// and then the command button_no; set_window_text shows nothing and
// pump_messages has nothing to process. The desktop is 1024 x 768.
UiProvider &default_ui();

}  // namespace platform

// One running modal dialog of a user-interface provider: the handle given to
// the dialog procedure, its item texts and how it ended.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui_provider.h"

namespace platform {

struct DialogSession {
  std::map<int, std::string> item_texts;
  bool ended = false;
  intptr_t result = -1;
  Rect rect{0, 0, 360, 150};

  // Runs the procedure: dialog_init, then one dialog_command per button from
  // `next_button` until the procedure ends the dialog (at most `limit`
  // commands, since a procedure that never ends would otherwise wait forever).
  // Returns the end_dialog value, or -1 when the dialog never ended.
  template <typename NextButton>
  intptr_t run(DialogProcedure procedure, intptr_t init_param, NextButton next_button, int limit = 64) {
    if (!procedure) return -1;
    procedure(this, dialog_init, 0, init_param);
    for (int i = 0; i < limit && !ended; ++i) {
      procedure(this, dialog_command, static_cast<uintptr_t>(next_button()), 0);
    }
    return ended ? result : -1;
  }
};

}  // namespace platform

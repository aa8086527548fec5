// How the run's code raises an error that ends the run: the error is reported
// (and recorded) through the message sender, then the run unwinds to its
// single end step.
#pragma once

#include <cstdint>
#include <string>

#include "common/messages.h"

namespace torvik32 {

// Error codes of the compression library.
enum : int16_t {
  error_cannot_create = 1,
  error_bad_archive = 2,
  error_out_of_memory = 4,
  error_internal = 5,
  error_nothing_to_do = 12,
  error_no_entries = 13,
  error_disk_full = 14,
  error_read_only = 15,
  error_illegal_combination = 16,
  error_too_many_files = 17,
  error_temp_unreadable = 18,
  error_not_removable = 27,
  error_left_as_is = 50,
  error_aborted = 255,
};

enum : int16_t {
  warning_cannot_open = 2,
};

// The codes that always end the run at once.
bool is_fatal_error(int16_t code);

// Reports `code` and ends the run (throws common::FatalError), fatal or not.
[[noreturn]] void end_run(common::MessageSender &sender, int16_t code, const std::string &detail);

}  // namespace torvik32

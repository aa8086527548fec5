// How the run's code raises an error that ends the run: the error is reported
// (and recorded) through the message sender, then the run unwinds to its
// single end step.
#pragma once

#include <cstdint>
#include <string>

#include "common/messages.h"
#include "torvik32.h"

namespace torvik32 {

// Error and warning codes of the compression library, by their public names
// in torvik32.h.
enum : int16_t {
  error_cannot_create = TORVIK_ERROR_CANNOT_CREATE,
  error_bad_archive = TORVIK_ERROR_BAD_ARCHIVE,
  error_out_of_memory = TORVIK_ERROR_OUT_OF_MEMORY,
  error_internal = TORVIK_ERROR_INTERNAL,
  error_nothing_to_do = TORVIK_ERROR_NOTHING_TO_DO,
  error_no_entries = TORVIK_ERROR_NO_ENTRIES,
  error_disk_full = TORVIK_ERROR_DISK_FULL,
  error_read_only = TORVIK_ERROR_READ_ONLY,
  error_illegal_combination = TORVIK_ERROR_ILLEGAL_COMBINATION,
  error_too_many_files = TORVIK_ERROR_TOO_MANY_FILES,
  error_temp_unreadable = TORVIK_ERROR_TEMP_UNREADABLE,
  error_not_removable = TORVIK_ERROR_NOT_REMOVABLE,
  error_left_as_is = TORVIK_ERROR_LEFT_AS_IS,
  error_aborted = TORVIK_ERROR_ABORTED,
};

enum : int16_t {
  warning_cannot_open = TORVIK_WARNING_CANNOT_OPEN,
};

// The codes that always end the run at once.
bool is_fatal_error(int16_t code);

// Reports `code` and ends the run (throws common::FatalError), fatal or not.
[[noreturn]] void end_run(common::MessageSender &sender, int16_t code, const std::string &detail);

}  // namespace torvik32

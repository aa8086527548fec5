// Injected failures of platform operations for tests: the n-th call of an
// operation (or of any of them) fails with a chosen status, so run code can be
// tested against failures the host will not produce on demand (a root user
// ignores permissions, renames rarely fail). Process-wide; write_faults.h
// covers the full disk.
#pragma once

#include <cstdint>

#include "platform/status.h"

namespace platform {

enum class Operation {
  any,               // counts every call of the operations below
  open,              // File::open
  read,              // File::read: returns 0 and failed() turns true
  write,             // File::write: nothing is written
  seek,              // File::seek
  truncate,          // File::truncate
  close,             // File::flush and File::close (the file is closed all the same)
  rename,            // rename_file
  delete_file,       // delete_file
  copy,              // copy_file (its own opens, reads and writes count too)
  create_directory,  // create_directory, create_directories
  remove_directory,  // remove_directory
  set_attributes,    // set_attributes
  set_time,          // set_modification_time, set_dos_date_time
  temp_name,         // make_temp_file_name
};

// Makes the n-th call of `operation` from now (counting from 1) fail with
// `status`; with `every_later_call` the calls after it fail too. Several
// faults may be armed at once; the first that matches decides.
void fail_operation_at(Operation operation, int64_t n, Status status, bool every_later_call = false);

// Disarms every operation fault and resets the counters.
void clear_operation_faults();

// Calls of `operation` seen since the last fail_operation_at or
// clear_operation_faults (for tests that raise N until a run completes).
int64_t operation_calls_seen(Operation operation);

}  // namespace platform

// The small status values every platform service returns. Operating-system
// error codes are mapped to these in one place (platform/src/status.cpp), so
// the libraries never see an OS error number.
#pragma once

namespace platform {

enum class Status {
  ok = 0,
  not_found,        // the file, directory or drive does not exist
  already_exists,   // exclusive creation met an existing name
  access_denied,    // permissions, or the file is read-only
  disk_full,        // no space left (also the simulated full disk of the write hooks)
  cross_device,     // a rename would have to move the file to another file system
  not_directory,    // a path component, or the path itself, is not a directory
  is_directory,     // a file operation was asked of a directory
  not_empty,        // removing a directory that still has entries
  invalid_argument, // a malformed path, mode or value
  not_supported,    // the service is not available for this file or drive
  not_open,         // the stream is closed
  io_error,         // any other failure of the operating system
};

// True when the status is ok; the one-line check callers use.
inline bool succeeded(Status s) { return s == Status::ok; }

// A short English description ("disk full"), for debug output and tests.
const char *status_text(Status s);

// Maps an operating-system error number to a status (io_error when unknown).
Status status_from_os_error(int os_error);

}  // namespace platform

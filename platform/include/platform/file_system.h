// Whole-file and directory services on library paths: status, exists, delete,
// rename, copy, create and remove directories. Existing names are found with
// the letter-case fallback of to_host_path().
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace platform {

// What the libraries read about one file.
struct FileStatus {
  uint64_t size = 0;                  // bytes (0 for directories)
  int64_t modification_time = 0;      // seconds since 1970-01-01 UTC
  int32_t modification_nanoseconds = 0;
  uint64_t device = 0;                // file system identity, for same-volume checks
  bool is_directory = false;
  uint32_t attributes = 0;            // DOS attributes (attributes.h)
  uint32_t dos_date_time = 0;         // modification time as DOS date-time, local time
};

// Reads a file's status (following symbolic links). not_found when missing.
Status file_status(std::string_view path, FileStatus &status);

// Which file a path names and which state of it: equal identities taken at two
// times mean the file was not replaced or written in between (as far as the
// file system's time stamps tell).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modification_time = 0;
  int64_t modification_nanoseconds = 0;
  int64_t change_time = 0;
  int64_t change_nanoseconds = 0;
  bool operator==(const FileIdentity &) const = default;
};

// Reads a file's identity (following symbolic links); not_found when missing.
Status file_identity(std::string_view path, FileIdentity &identity);
// The same for a host path as File::host_path() gives it, without looking
// the name up again.
Status host_file_identity(const std::string &host_path, FileIdentity &identity);

// True when something (file or directory) exists under the path.
bool file_exists(std::string_view path);

// True when the path names an existing directory.
bool is_directory(std::string_view path);

// Deletes a file; is_directory for a directory, not_found when missing,
// access_denied for a read-only file (the read-only attribute protects a file
// from deletion, whoever runs the program; clear it first).
Status delete_file(std::string_view path);

// Renames a file or directory, replacing an existing target file atomically
// unless that target is read-only (access_denied). cross_device when the two
// names lie on different file systems (the caller then copies and deletes).
Status rename_file(std::string_view from, std::string_view to);

// Gives `to` the permission bits of `from` (owner, group, others), so a file
// that replaces another keeps its modes. not_found when either is missing.
Status copy_permissions(std::string_view from, std::string_view to);

// Copies a file's bytes to `to` (created or replaced); on failure the partial
// target is removed. The copy keeps the source's modification time.
Status copy_file(std::string_view from, std::string_view to);

// Creates one directory; already_exists when it exists.
Status create_directory(std::string_view path);

// Creates every missing directory of `path` (the path itself included).
Status create_directories(std::string_view path);

// Removes an empty directory; not_empty otherwise.
Status remove_directory(std::string_view path);

// True when the file may be run as a program by someone (self-extractors).
bool is_executable(std::string_view path);

// Lets the file be run as a program by whoever may read it: the execute
// permission is added wherever read permission is given.
Status make_executable(std::string_view path);

}  // namespace platform

// DOS attributes of a host file whose status is already known, shared by the
// attribute service, file status and directory search.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace platform::host_attributes {

// Attributes of the host file `host` with status `info` (see attributes.h).
uint32_t of(const std::string &host, const struct stat &info);

// True for a file (not a directory) that carries the read-only attribute. The
// attribute protects the file from writing and deletion even for a user whom
// the host would let through (root).
inline bool is_read_only_file(const struct stat &info) {
  return !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

}  // namespace platform::host_attributes

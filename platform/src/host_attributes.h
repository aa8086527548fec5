// DOS attributes of a host file whose status is already known, shared by the
// attribute service, file status and directory search.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace platform::host_attributes {

// Attributes of the host file `host` with status `info` (see attributes.h).
uint32_t of(const std::string &host, const struct stat &info);

}  // namespace platform::host_attributes

// DOS file attributes on a POSIX file system: read-only is the owner's write
// permission, directory the file type; hidden, system and archive live in the
// extended attribute `user.dos_attributes` where the file system has one.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace platform {

enum : uint32_t {
  attribute_read_only = 0x01,
  attribute_hidden = 0x02,
  attribute_system = 0x04,
  attribute_directory = 0x10,
  attribute_archive = 0x20,
  // The bits kept in the extended attribute.
  attribute_stored_mask = attribute_hidden | attribute_system | attribute_archive,
};

// Reads the attributes. Without an extended attribute (file system without
// support, or never set) a file reads as archive and not hidden, not system; a
// directory reads as directory only. not_found when missing.
Status get_attributes(std::string_view path, uint32_t &attributes);

// Sets read-only (owner write permission; ignored for directories, which stay
// writable as on the original platform) and stores hidden, system and archive
// in the extended attribute. Other bits are ignored. Succeeds when only the
// extended attribute cannot be stored because the file system lacks support.
Status set_attributes(std::string_view path, uint32_t attributes);

// Test hook: behave as on a file system without extended attributes (reads
// find none, writes store none).
void simulate_missing_extended_attributes(bool missing);

}  // namespace platform

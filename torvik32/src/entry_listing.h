// The EntryListed message (kind 21) of a View run: one archive entry's name,
// sizes, ratio, date, attributes, method, encryption, CRC and versions.
#pragma once

#include <string>

#include "archive_entry.h"
#include "common/messages.h"

namespace torvik32 {

// Composes kind 21 for `entry` in the buffer (after the frame).
void compose_entry_listed(common::MessageBuffer &buffer, const std::string &archive_name,
                          const ArchiveEntry &entry);

// The ratio field: 100 - c * 100 / u, with c less the 12-byte encryption
// header of an encrypted entry; 100 for an empty entry. 64-bit arithmetic, so
// large entries do not wrap.
int listing_ratio(const ArchiveEntry &entry);

// The method field: 0 stored, 80..83 deflated with its option bits, ten times
// the method for 1..7, 255 otherwise.
unsigned listing_method(const ArchiveEntry &entry);

}  // namespace torvik32

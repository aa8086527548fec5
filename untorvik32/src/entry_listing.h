// The listing of one entry in view mode: the EntryListed message composed from
// the current central record, its name and its extra field.
#pragma once

#include "archive_reader.h"
#include "common/messages.h"

namespace untorvik32 {

// Composes EntryListed for the reader's current central record, name and
// extra field, and sends it.
void send_entry_listed(common::MessageSender &sender, const std::string &archive_path,
                       const ArchiveReader &reader);

// The method code the listing shows: 0, 10 x method for 1..7, 80 plus the two
// Deflate option bits for 8, 255 from 9 upwards.
unsigned listed_method_code(uint16_t method, uint16_t flags);

}  // namespace untorvik32

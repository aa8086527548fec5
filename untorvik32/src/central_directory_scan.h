// A first look at the central directory before the run reads it: how many
// records it holds within its declared size, and which entries' data lies
// over another's. The run reads as many records as the directory holds, so
// an end record whose count wrapped or saturated loses no entry.
#pragma once

#include <cstdint>
#include <vector>

#include "archive_reader.h"

namespace untorvik32 {

struct DirectoryScan {
  bool scanned = false;          // false for a spanned set: nothing was read
  uint64_t records = 0;          // central records found within the declared size
  std::vector<bool> overlapping;  // per record found, in directory order
};

// Reads the central records from the reader's position (the start of the
// central directory) while they lie within the end record's declared size,
// without a message, stopping quietly at anything that is not a central
// record, then returns the reader to where it was. Saturated sizes and
// offsets are taken from the records' ZIP64 blocks. A spanned set is not
// read: its directory may continue on a disk that would be asked for out of turn.
DirectoryScan scan_central_directory(ArchiveReader &reader);

// The number of central records the run reads: the end record's count,
// unless the directory holds more records than it says (a 16-bit count that
// wrapped or saturated), when every record found is read. A count that falls
// short is reported with warning 27, except the saturated 0xFFFF of a classic
// end record, which claims no exact number. A count above what was found
// stands: reading then stops at the first missing record with its error.
uint64_t entries_to_read(const EndRecord &end, const DirectoryScan &scan, common::MessageSender &sender);

}  // namespace untorvik32

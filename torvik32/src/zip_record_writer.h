// Writing the ZIP records of the compression library: local header, data
// descriptor, central directory header and end record, with the values the
// entry record holds.
#pragma once

#include <cstdint>
#include <vector>

#include "archive_entry.h"
#include "archive_output.h"

namespace torvik32 {

// The 30-byte local header with the entry's local flags, name and local extra.
std::vector<unsigned char> local_header_bytes(const ArchiveEntry &entry);

// The 14-byte header of the memory image: flags low byte (8, or 9 when
// encrypted; the level bits are not carried), method low byte, CRC-32,
// compressed size, uncompressed size.
std::vector<unsigned char> memory_image_header_bytes(const ArchiveEntry &entry);

// Each returns false when a write failed (the output's error is sticky). To
// memory output the local header is the memory image header, and a data
// descriptor is not written.
bool write_local_header(const ArchiveEntry &entry, ArchiveOutput &output);
bool write_data_descriptor(const ArchiveEntry &entry, ArchiveOutput &output);
bool write_central_header(const ArchiveEntry &entry, ArchiveOutput &output);
bool write_end_record(uint16_t this_disk, uint16_t central_start_disk, uint16_t entry_count,
                      uint32_t central_size, uint32_t central_offset,
                      const std::vector<unsigned char> &comment, ArchiveOutput &output);

// The records as bytes, for writers that place each record whole (spanned volumes).
std::vector<unsigned char> central_header_bytes(const ArchiveEntry &entry);
std::vector<unsigned char> end_record_bytes(uint16_t this_disk, uint16_t central_start_disk, uint16_t entry_count,
                                            uint32_t central_size, uint32_t central_offset,
                                            const std::vector<unsigned char> &comment);

// Length of the entry's central header with its name, extra and comment.
uint64_t central_header_length(const ArchiveEntry &entry);

// True when `name` has bytes above 0x7F and all of it is valid UTF-8: such a
// name gets the UTF-8 flag so that readers do not take it as code page 437.
bool needs_utf8_flag(const std::string &name);

}  // namespace torvik32

// The ZIP64 records that take over where a 32-bit field of the classic
// records runs out: the ZIP64 extra block of local and central records, the
// ZIP64 end record and its locator. Parsing checks every length; building
// writes the fields in the order the format gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace common {

// The 32-bit (for the disk, 16-bit) fields of a record that hold their
// all-ones value and so are given by the ZIP64 block instead.
struct Zip64Slots {
  bool uncompressed_size = false;
  bool compressed_size = false;
  bool local_header_offset = false;
  bool disk_start = false;

  bool any() const { return uncompressed_size || compressed_size || local_header_offset || disk_start; }
};

// The values a ZIP64 block gives: only those of the slots asked for.
struct Zip64Values {
  std::optional<uint64_t> uncompressed_size;
  std::optional<uint64_t> compressed_size;
  std::optional<uint64_t> local_header_offset;
  std::optional<uint32_t> disk_start;
};

// The slots of a central record whose fields hold all ones.
Zip64Slots saturated_slots(uint32_t compressed_size, uint32_t uncompressed_size, uint32_t local_header_offset,
                           uint16_t disk_start);

// Reads the block's fields for `slots`, in the format's order (uncompressed
// size, compressed size, local header offset, disk); the fields not asked for
// are absent from the block. nullopt when the block is shorter than the slots
// demand. Bytes after the last field asked for are ignored.
std::optional<Zip64Values> read_zip64_block(std::span<const uint8_t> block, Zip64Slots slots);

// The data of a ZIP64 block holding the values present, in the format's order.
std::vector<uint8_t> zip64_block_data(const Zip64Values &values);

// The ZIP64 end record (its fixed 56 bytes; an extensible part after them is
// not kept).
struct Zip64EndRecord {
  uint64_t record_size = 44;  // bytes after this field: 44 without an extensible part
  uint16_t version_made_by = 0;
  uint16_t version_needed = 45;
  uint32_t this_disk = 0;
  uint32_t central_disk = 0;
  uint64_t entries_this_disk = 0;
  uint64_t total_entries = 0;
  uint64_t central_size = 0;
  uint64_t central_offset = 0;
};

// The locator right before the end record: where the ZIP64 end record is.
struct Zip64Locator {
  uint32_t end_record_disk = 0;
  uint64_t end_record_offset = 0;
  uint32_t total_disks = 1;
};

// From the record's bytes, signature included; nullopt when short or when
// the signature does not match.
std::optional<Zip64EndRecord> parse_zip64_end_record(std::span<const uint8_t> bytes);
std::optional<Zip64Locator> parse_zip64_locator(std::span<const uint8_t> bytes);

// The records' bytes, signature included.
std::vector<uint8_t> zip64_end_record_bytes(const Zip64EndRecord &record);
std::vector<uint8_t> zip64_locator_bytes(const Zip64Locator &locator);

}  // namespace common

// Archives with ZIP64 records built byte by byte in the tests, independently
// of the library's own record code: ZIP64 blocks in central and local
// records, 24-byte data descriptors, the ZIP64 end record and its locator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace untorvik_test {

struct Zip64TestEntry {
  std::string name;
  std::string data;  // stored as it is
  uint16_t version_needed = 45;
  // Central record fields saturated (all ones), their values in its ZIP64
  // block in the format's order: uncompressed size, compressed size, local
  // header offset, disk.
  bool central_sizes = false;
  bool central_offset = false;
  bool central_disk = false;
  // Both local sizes saturated and given by the local ZIP64 block.
  bool local_sizes = false;
  // A ZIP64 block in the local record although no field there is saturated
  // (as a writer that forces ZIP64 for an entry of unknown size leaves it).
  bool local_block_only = false;
  // Flag bit 3, zeros for CRC and sizes in the local record (all ones with
  // local_sizes, whose block then holds zeros), and a 24-byte descriptor.
  bool data_descriptor = false;
  // Replace the ZIP64 blocks' data when set (a block too short, sizes that
  // are not the data's).
  std::optional<std::string> central_block;
  std::optional<std::string> local_block;
};

struct Zip64Layout {
  bool end_record = true;                 // ZIP64 end record and locator
  std::optional<uint64_t> zip64_count;    // its count (default: the entries)
  std::optional<uint16_t> classic_count;  // default: 0xFFFF with a ZIP64 end record
  std::string preamble;                   // bytes before the archive that no offset counts
};

std::string build_zip64(const std::vector<Zip64TestEntry> &entries, const Zip64Layout &layout = {});

void store_le(std::string &bytes, std::size_t at, uint64_t value, int size);

}  // namespace untorvik_test

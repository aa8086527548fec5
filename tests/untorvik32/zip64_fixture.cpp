// ZIP64 test archives put together field by field.
#include "zip64_fixture.h"

#include "zip_fixture.h"

namespace untorvik_test {
namespace {

// Appends the low `size` bytes of v, least significant first; put(s, 0x1234, 2) appends 0x34 then
// 0x12.
void put(std::string &s, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds an extra-field block: a 2-byte id, a 2-byte data length, then the data. The length is
// taken from the data itself, so a replaced block still declares exactly what it holds.
std::string block(uint16_t id, const std::string &data) {
  std::string out;
  put(out, id, 2);
  put(out, data.size(), 2);
  return out + data;
}

constexpr uint32_t all_ones = 0xFFFFFFFF;

}  // namespace

// Overwrites in place, so bytes must already hold at + size bytes; the tests use it to patch
// fields of an archive that is already built.
void store_le(std::string &bytes, std::size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string build_zip64(const std::vector<Zip64TestEntry> &entries, const Zip64Layout &layout) {
  std::string body, central;
  for (const auto &e : entries) {
    const uint32_t crc = crc_of(e.data);
    const uint64_t size = e.data.size();
    // Offsets count from the first local header, not from layout.preamble, so a preamble makes
    // every recorded offset short by its length.
    const uint64_t offset = body.size();
    const uint16_t flags = e.data_descriptor ? 0x08 : 0;
    std::string local_block_data;
    // With a data descriptor, the local block holds zeros to match the zeroed local fields.
    if (e.local_sizes) {
      put(local_block_data, e.data_descriptor ? 0 : size, 8);
      put(local_block_data, e.data_descriptor ? 0 : size, 8);
    } else if (e.local_block_only) {
      put(local_block_data, size, 8);
      put(local_block_data, size, 8);
    }
    // A set local_block discards the data built above. An empty replacement drops the local block
    // entirely, since only non-empty data makes one.
    if (e.local_block) local_block_data = *e.local_block;
    const std::string local_extra =
        local_block_data.empty() ? std::string() : block(0x0001, local_block_data);
    std::string local;
    put(local, 0x04034B50, 4);
    put(local, e.version_needed, 2);
    put(local, flags, 2);
    // The method is always 0: the data is stored as it is.
    put(local, 0, 2);
    put(local, 0x5A8B7000, 4);
    put(local, e.data_descriptor ? 0 : crc, 4);
    // The sizes are all ones only when local_sizes saturates them; a local_block_only entry keeps
    // the real 32-bit sizes beside its block.
    const uint32_t local_size = e.local_sizes ? all_ones : (e.data_descriptor ? 0 : static_cast<uint32_t>(size));
    put(local, local_size, 4);
    put(local, local_size, 4);
    put(local, e.name.size(), 2);
    put(local, local_extra.size(), 2);
    body += local + e.name + local_extra + e.data;
    // The 24-byte descriptor is the signature, the CRC and two 8-byte sizes.
    if (e.data_descriptor) {
      put(body, 0x08074B50, 4);
      put(body, crc, 4);
      put(body, size, 8);
      put(body, size, 8);
    }
    // The block's values follow the format's order, each present only when its field is saturated,
    // so a reader must skip the absent ones.
    std::string central_block_data;
    if (e.central_sizes) {
      put(central_block_data, size, 8);
      put(central_block_data, size, 8);
    }
    if (e.central_offset) put(central_block_data, offset, 8);
    if (e.central_disk) put(central_block_data, 0, 4);
    if (e.central_block) central_block_data = *e.central_block;
    // A central_block replacement forces a block even when no field is saturated.
    const bool has_block = e.central_sizes || e.central_offset || e.central_disk || e.central_block;
    const std::string central_extra = has_block ? block(0x0001, central_block_data) : std::string();
    put(central, 0x02014B50, 4);
    // Version made by is always 45.
    put(central, 45, 2);
    put(central, e.version_needed, 2);
    put(central, flags, 2);
    put(central, 0, 2);
    put(central, 0x5A8B7000, 4);
    put(central, crc, 4);
    put(central, e.central_sizes ? all_ones : static_cast<uint32_t>(size), 4);
    put(central, e.central_sizes ? all_ones : static_cast<uint32_t>(size), 4);
    put(central, e.name.size(), 2);
    put(central, central_extra.size(), 2);
    put(central, 0, 2);
    // 0xFFFF marks the start disk as saturated; its real value, 0, is in the block.
    put(central, e.central_disk ? 0xFFFF : 0, 2);
    put(central, 0, 2);
    put(central, 0x20, 4);
    put(central, e.central_offset ? all_ones : static_cast<uint32_t>(offset), 4);
    central += e.name + central_extra;
  }
  std::string out = layout.preamble + body + central;
  const uint64_t count = entries.size();
  if (layout.end_record) {
    // This is the offset of the ZIP64 end record, again not counting the preamble.
    const uint64_t record_offset = body.size() + central.size();
    put(out, 0x06064B50, 4);
    // 44 is the size of the rest of the record after this field.
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, layout.zip64_count.value_or(count), 8);
    put(out, layout.zip64_count.value_or(count), 8);
    put(out, central.size(), 8);
    put(out, body.size(), 8);
    // The locator gives the end record's disk as 0, then its offset, then one disk in all.
    put(out, 0x07064B50, 4);
    put(out, 0, 4);
    put(out, record_offset, 8);
    put(out, 1, 4);
  }
  // With no ZIP64 record, the default count goes through static_cast<uint16_t>, so 65,537 entries
  // would be written as 1.
  const uint16_t classic = layout.classic_count.value_or(layout.end_record ? 0xFFFF : static_cast<uint16_t>(count));
  put(out, 0x06054B50, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, classic, 2);
  put(out, classic, 2);
  // All ones send the reader to the ZIP64 record for the directory's size and offset.
  put(out, layout.end_record ? all_ones : central.size(), 4);
  put(out, layout.end_record ? all_ones : body.size(), 4);
  put(out, 0, 2);
  return out;
}

}  // namespace untorvik_test

// Reading and building the ZIP64 extra block, end record and locator.
#include "common/zip64_records.h"

#include "common/le_record.h"
#include "common/zip_format.h"

namespace common {

// A slot is flagged only when the classic field holds its all-ones value. Those are exactly the
// fields whose real values the ZIP64 block carries.
Zip64Slots saturated_slots(uint32_t compressed_size, uint32_t uncompressed_size, uint32_t local_header_offset,
                           uint16_t disk_start) {
  Zip64Slots slots;
  slots.uncompressed_size = uncompressed_size == 0xFFFFFFFFu;
  slots.compressed_size = compressed_size == 0xFFFFFFFFu;
  slots.local_header_offset = local_header_offset == 0xFFFFFFFFu;
  slots.disk_start = disk_start == 0xFFFF;
  return slots;
}

// Only flagged values are read, always in the order uncompressed size, compressed size, offset,
// disk. For example, flagging the uncompressed size and the offset expects 16 bytes. A block too
// short for the flagged values gives nullopt, while extra trailing bytes are ignored.
std::optional<Zip64Values> read_zip64_block(std::span<const uint8_t> block, Zip64Slots slots) {
  RecordReader in(block.data(), block.size());
  Zip64Values values;
  if (slots.uncompressed_size) values.uncompressed_size = in.u64();
  if (slots.compressed_size) values.compressed_size = in.u64();
  if (slots.local_header_offset) values.local_header_offset = in.u64();
  if (slots.disk_start) values.disk_start = in.u32();
  if (!in.ok()) return std::nullopt;
  return values;
}

// Writes present values in the same order read_zip64_block expects. The slots used to read the
// block back must match which values were present.
std::vector<uint8_t> zip64_block_data(const Zip64Values &values) {
  std::vector<uint8_t> data;
  RecordWriter out(data);
  if (values.uncompressed_size) out.u64(*values.uncompressed_size);
  if (values.compressed_size) out.u64(*values.compressed_size);
  if (values.local_header_offset) out.u64(*values.local_header_offset);
  if (values.disk_start) out.u32(*values.disk_start);
  return data;
}

// Reads the fixed fields in record order. A wrong signature or a short read reported by the reader
// gives nullopt. record_size is taken as stored and not checked against the span.
std::optional<Zip64EndRecord> parse_zip64_end_record(std::span<const uint8_t> bytes) {
  RecordReader in(bytes.data(), bytes.size());
  if (in.u32() != zip64_end_record_signature) return std::nullopt;
  Zip64EndRecord r;
  r.record_size = in.u64();
  r.version_made_by = in.u16();
  r.version_needed = in.u16();
  r.this_disk = in.u32();
  r.central_disk = in.u32();
  r.entries_this_disk = in.u64();
  r.total_entries = in.u64();
  r.central_size = in.u64();
  r.central_offset = in.u64();
  if (!in.ok()) return std::nullopt;
  return r;
}

std::optional<Zip64Locator> parse_zip64_locator(std::span<const uint8_t> bytes) {
  RecordReader in(bytes.data(), bytes.size());
  if (in.u32() != zip64_end_locator_signature) return std::nullopt;
  Zip64Locator l;
  l.end_record_disk = in.u32();
  l.end_record_offset = in.u64();
  l.total_disks = in.u32();
  if (!in.ok()) return std::nullopt;
  return l;
}

// Writes the 56 fixed bytes (4+8+2+2+4+4+8+8+8+8). record_size is copied from the caller's value,
// so it must already be set.
std::vector<uint8_t> zip64_end_record_bytes(const Zip64EndRecord &r) {
  std::vector<uint8_t> bytes;
  RecordWriter(bytes)
      .u32(zip64_end_record_signature)
      .u64(r.record_size)
      .u16(r.version_made_by)
      .u16(r.version_needed)
      .u32(r.this_disk)
      .u32(r.central_disk)
      .u64(r.entries_this_disk)
      .u64(r.total_entries)
      .u64(r.central_size)
      .u64(r.central_offset);
  return bytes;
}

// Writes the 20-byte locator: signature, end-record disk, 64-bit offset, disk count.
std::vector<uint8_t> zip64_locator_bytes(const Zip64Locator &l) {
  std::vector<uint8_t> bytes;
  RecordWriter(bytes)
      .u32(zip64_end_locator_signature)
      .u32(l.end_record_disk)
      .u64(l.end_record_offset)
      .u32(l.total_disks);
  return bytes;
}

}  // namespace common

// The central directory's records counted and their spans checked before the
// run reads them, and the number of records the run reads.
#include "central_directory_scan.h"

#include <algorithm>
#include <string>

#include "common/extra_fields.h"
#include "common/le_record.h"
#include "common/zip64_records.h"
#include "decompression_codes.h"
#include "entry_overlap.h"

namespace untorvik32 {
namespace {

// Offsets of the fixed fields of a central record, signature included.
constexpr std::size_t compressed_size_at = 20;
constexpr std::size_t uncompressed_size_at = 24;
constexpr std::size_t name_length_at = 28;
constexpr std::size_t extra_length_at = 30;
constexpr std::size_t comment_length_at = 32;
constexpr std::size_t disk_start_at = 34;
constexpr std::size_t local_header_offset_at = 42;

}  // namespace

// A spanned set returns with scanned still false and no records, so entries_to_read keeps the end
// record's count and the overlap flags stay empty.
DirectoryScan scan_central_directory(ArchiveReader &reader) {
  DirectoryScan scan;
  if (reader.multi_volume()) return scan;
  scan.scanned = true;
  const int64_t start = reader.position();
  const uint64_t declared_size = reader.end_record().central_size;
  std::vector<EntrySpan> spans;
  uint8_t raw[common::central_header_size];
  std::vector<uint8_t> extra;
  // Only a record's start is checked against the declared size: with a declared size of 100, a
  // record whose fixed part begins at byte 92 is still read in full.
  while (static_cast<uint64_t>(reader.position() - start) < declared_size) {
    if (reader.read_bytes(raw, sizeof raw) != sizeof raw) break;
    if (common::load_le32(raw) != common::central_header_signature) break;
    EntrySpan span;
    const uint32_t compressed = common::load_le32(raw + compressed_size_at);
    const uint32_t uncompressed = common::load_le32(raw + uncompressed_size_at);
    const uint32_t offset = common::load_le32(raw + local_header_offset_at);
    const uint16_t disk = common::load_le16(raw + disk_start_at);
    span.compressed_size = compressed;
    span.local_header_offset = offset;
    span.disk = disk;
    const uint16_t name_length = common::load_le16(raw + name_length_at);
    const uint16_t extra_length = common::load_le16(raw + extra_length_at);
    const uint16_t comment_length = common::load_le16(raw + comment_length_at);
    // Computed before any seek, so the loop can always step over name, extra and comment, whether
    // or not the extra field was read; the three 16-bit lengths add up to at most 196605.
    int64_t after = reader.position() + name_length + extra_length + comment_length;
    const common::Zip64Slots slots = common::saturated_slots(compressed, uncompressed, offset, disk);
    if (slots.any()) {
      // Only these records need their extra field read here.
      extra.resize(extra_length);
      // A failed seek or short read ends the scan without pushing this record, so it is not
      // counted.
      if (!reader.seek(reader.position() + name_length) ||
          reader.read_bytes(extra.data(), extra.size()) != extra.size())
        break;
      std::optional<common::Zip64Values> values;
      if (auto block = common::find_extra_block(extra, common::extra_zip64))
        values = common::read_zip64_block(*block, slots);
      // With no ZIP64 block, or one lacking a needed value, the span keeps its 32-bit fields but
      // is left out of the overlap comparison.
      span.known = values.has_value();
      if (values) {
        if (values->compressed_size) span.compressed_size = *values->compressed_size;
        if (values->local_header_offset) span.local_header_offset = *values->local_header_offset;
        if (values->disk_start) span.disk = *values->disk_start;
      }
    }
    spans.push_back(span);
    // The record is already counted when this seek fails; only the scan ends.
    if (!reader.seek(after)) break;
  }
  // The run reads the directory again from its start, so the reader goes back there.
  reader.seek(start);
  scan.records = spans.size();
  // One flag per counted record, in the same order as spans.
  scan.overlapping = find_overlapping_entries(spans);
  return scan;
}

uint64_t entries_to_read(const EndRecord &end, const DirectoryScan &scan, common::MessageSender &sender) {
  const uint64_t counted = end.total_entries;
  // Example: a classic count of 3 with 65539 records found returns 65539 and warns, since 3 is not
  // the saturated maximum.
  if (!scan.scanned || scan.records <= counted) return counted;
  const bool saturated = !end.zip64 && counted == common::max_entries;
  if (!saturated) {
    sender.warning(warning_entry_count, std::to_string(scan.records) + " entries found, " +
                                            std::to_string(counted) + " counted");
  }
  return scan.records;
}

}  // namespace untorvik32

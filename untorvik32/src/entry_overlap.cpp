// Finding entries that share data: the spans of the central records, sorted
// by disk and offset, compared with the furthest span before them.
#include "entry_overlap.h"

#include <algorithm>
#include <numeric>

#include "common/le_record.h"

namespace untorvik32 {
namespace {

constexpr int64_t local_record_total = 30;  // signature and fixed fields
constexpr std::size_t central_fixed_size = 46;

int64_t span_end(const EntrySpan &span) {
  return int64_t{span.local_header_offset} + local_record_total + span.compressed_size;
}

}  // namespace

std::vector<bool> find_overlapping_entries(const std::vector<EntrySpan> &spans) {
  std::vector<bool> overlapping(spans.size(), false);
  std::vector<std::size_t> order(spans.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (spans[a].disk != spans[b].disk) return spans[a].disk < spans[b].disk;
    return spans[a].local_header_offset < spans[b].local_header_offset;
  });
  // The entry reaching furthest among those before, on the current disk.
  std::size_t reach_owner = 0;
  int64_t reach = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (k == 0 || spans[i].disk != spans[order[k - 1]].disk) {
      reach_owner = i;
      reach = span_end(spans[i]);
      continue;
    }
    if (int64_t{spans[i].local_header_offset} < reach) {
      overlapping[i] = true;
      overlapping[reach_owner] = true;
    }
    if (span_end(spans[i]) > reach) {
      reach = span_end(spans[i]);
      reach_owner = i;
    }
  }
  return overlapping;
}

std::vector<bool> scan_overlapping_entries(ArchiveReader &reader, unsigned total_entries) {
  // The directory of a spanned set may continue on the next disk; reading
  // ahead there would ask for disks out of turn, so sets are not checked.
  if (reader.multi_volume()) return std::vector<bool>(total_entries, false);
  const int64_t start = reader.position();
  std::vector<EntrySpan> spans;
  spans.reserve(total_entries);
  uint8_t raw[central_fixed_size];
  for (unsigned i = 0; i < total_entries; ++i) {
    if (reader.read_bytes(raw, sizeof raw) != sizeof raw) break;
    if (common::load_le32(raw) != common::central_header_signature) break;
    EntrySpan span;
    span.compressed_size = common::load_le32(raw + 20);
    span.disk = common::load_le16(raw + 34);
    span.local_header_offset = common::load_le32(raw + 42);
    spans.push_back(span);
    const int64_t variable = int64_t{common::load_le16(raw + 28)} + common::load_le16(raw + 30) +
                             common::load_le16(raw + 32);
    if (!reader.seek(reader.position() + variable)) break;
  }
  reader.seek(start);
  std::vector<bool> flags = find_overlapping_entries(spans);
  // Records the scan could not read are judged by the run's own reading.
  flags.resize(total_entries, false);
  return flags;
}

}  // namespace untorvik32

// Entries whose data lies over another entry's: the central records of a
// damaged or hostile archive can point several entries at the same bytes (a
// few kilobytes that would extract to gigabytes). Such entries are refused.
#pragma once

#include <cstdint>
#include <vector>

namespace untorvik32 {

// Where one entry's local header and data lie, from its central record (with
// the values of its ZIP64 block).
struct EntrySpan {
  uint32_t disk = 0;
  uint64_t local_header_offset = 0;
  uint64_t compressed_size = 0;
  // False when the record leaves a field to a ZIP64 block that lacks it: the
  // entry is refused for that, and its span compared with none.
  bool known = true;
};

// One flag per span: true when the entry's local header and data (at least
// the 30-byte header and the compressed size; names and extra fields may
// differ between the records, so they are not counted) share bytes with
// another entry's on the same disk. Both entries of an overlapping pair are
// flagged: neither's records can be trusted.
std::vector<bool> find_overlapping_entries(const std::vector<EntrySpan> &spans);

}  // namespace untorvik32

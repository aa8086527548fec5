// Finding entries that share data: the spans of the central records, sorted
// by disk and offset, compared with the furthest span before them.
#include "entry_overlap.h"

#include <algorithm>
#include <numeric>

#include "common/zip_format.h"

namespace untorvik32 {
namespace {

// The first byte after the span; sizes that would pass 2^64 reach the end of
// every file.
uint64_t span_end(const EntrySpan &span) {
  const uint64_t header_end = span.local_header_offset + common::local_header_size;
  if (header_end < span.local_header_offset) return UINT64_MAX;
  const uint64_t end = header_end + span.compressed_size;
  return end < header_end ? UINT64_MAX : end;
}

}  // namespace

std::vector<bool> find_overlapping_entries(const std::vector<EntrySpan> &spans) {
  std::vector<bool> overlapping(spans.size(), false);
  std::vector<std::size_t> order;
  order.reserve(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (spans[i].known) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (spans[a].disk != spans[b].disk) return spans[a].disk < spans[b].disk;
    return spans[a].local_header_offset < spans[b].local_header_offset;
  });
  // The entry reaching furthest among those before, on the current disk.
  std::size_t reach_owner = 0;
  uint64_t reach = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (k == 0 || spans[i].disk != spans[order[k - 1]].disk) {
      reach_owner = i;
      reach = span_end(spans[i]);
      continue;
    }
    if (spans[i].local_header_offset < reach) {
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

}  // namespace untorvik32

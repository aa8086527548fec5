// Walking the blocks of an extra field, with every length checked against
// what is really there.
#include "common/extra_fields.h"

#include "common/le_record.h"
#include "common/zip_format.h"

namespace common {
namespace {

// Calls `visit(id, data, start, end)` for each whole block; returns the offset
// where the walk stopped (the size of the field when every block was whole).
template <typename Visit>
std::size_t walk(std::span<const uint8_t> extra, Visit visit) {
  std::size_t at = 0;
  while (extra.size() - at >= extra_block_header_size) {
    const uint16_t id = load_le16(extra.data() + at);
    const std::size_t size = load_le16(extra.data() + at + 2);
    const std::size_t begin = at + extra_block_header_size;
    if (extra.size() - begin < size) break;
    if (!visit(id, extra.subspan(begin, size), at, begin + size)) return at;
    at = begin + size;
  }
  return at;
}

}  // namespace

std::vector<ExtraBlock> extra_blocks(std::span<const uint8_t> extra) {
  std::vector<ExtraBlock> blocks;
  walk(extra, [&](uint16_t id, std::span<const uint8_t> data, std::size_t, std::size_t) {
    blocks.push_back({id, data});
    return true;
  });
  return blocks;
}

std::optional<std::span<const uint8_t>> find_extra_block(std::span<const uint8_t> extra, uint16_t id) {
  std::optional<std::span<const uint8_t>> found;
  walk(extra, [&](uint16_t block_id, std::span<const uint8_t> data, std::size_t, std::size_t) {
    if (block_id != id) return true;
    found = data;
    return false;
  });
  return found;
}

std::vector<uint8_t> without_extra_block(std::span<const uint8_t> extra, uint16_t id) {
  std::vector<uint8_t> kept;
  kept.reserve(extra.size());
  const std::size_t stopped = walk(extra, [&](uint16_t block_id, std::span<const uint8_t>, std::size_t begin,
                                               std::size_t end) {
    if (block_id != id) kept.insert(kept.end(), extra.begin() + begin, extra.begin() + end);
    return true;
  });
  kept.insert(kept.end(), extra.begin() + stopped, extra.end());
  return kept;
}

bool append_extra_block(std::vector<uint8_t> &extra, uint16_t id, std::span<const uint8_t> data) {
  if (extra.size() + extra_block_header_size + data.size() > 0xFFFF) return false;
  RecordWriter(extra).u16(id).u16(static_cast<uint16_t>(data.size())).bytes(data.data(), data.size());
  return true;
}

}  // namespace common

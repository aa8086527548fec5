// The extra field of a local or central record: a run of blocks, each a
// 2-byte id, a 2-byte size and that many bytes. Finding, dropping and adding
// blocks, so that every reader and writer of ZIP64 sizes, exact times, Unix
// modes and encryption settings walks the field the same bounds-checked way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace common {

struct ExtraBlock {
  uint16_t id = 0;
  std::span<const uint8_t> data;
};

// The blocks of `extra` in order. A block whose declared size runs past the
// end of the field ends the walk: it and whatever follows are not returned
// (writers pad or cut fields, and a reader must never read past them).
std::vector<ExtraBlock> extra_blocks(std::span<const uint8_t> extra);

// The data of the first block with `id`, or nullopt when there is none.
std::optional<std::span<const uint8_t>> find_extra_block(std::span<const uint8_t> extra, uint16_t id);

// `extra` without any block of `id`; bytes after a block that runs past the
// end are kept as they are.
std::vector<uint8_t> without_extra_block(std::span<const uint8_t> extra, uint16_t id);

// Appends a block of `id` holding `data`; false (nothing appended) when the
// block would not fit the field's 16-bit length.
bool append_extra_block(std::vector<uint8_t> &extra, uint16_t id, std::span<const uint8_t> data);

}  // namespace common

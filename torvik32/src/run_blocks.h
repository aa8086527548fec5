// The block in which a compression run moves bytes: files are read, stored
// entries written, and kept entries and volumes copied this much at a time,
// so that each block costs one progress message at most.
#pragma once

#include <cstddef>

namespace torvik32 {

inline constexpr std::size_t block_size = 16384;

}  // namespace torvik32

// Text or binary: the guess the compression library records in an entry's
// internal attributes (bit 0), taken from the literal counts of its first block.
#pragma once

#include <cstdint>

namespace torvik32 {

// `detect_text`: 1 (text) when the count of literals 7..127, shifted right by two,
// is at least the count of literals 0..6 and 128..255; else 0 (binary). Reads the
// 256 literal frequencies of a block; with no literals at all the answer is text.
uint16_t detect_text(const uint32_t *literal_frequencies);

}  // namespace torvik32

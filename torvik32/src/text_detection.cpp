// Text or binary: the guess recorded in an entry's internal attributes, from the
// literal counts of its first block.
#include "text_detection.h"

namespace torvik32 {

uint16_t detect_text(const uint32_t *literal_frequencies) {
  // 16-bit sums: a block has fewer than 32,768 symbols, so they cannot wrap.
  uint16_t binary = 0;
  uint16_t text = 0;
  for (int n = 0; n < 7; ++n) binary = static_cast<uint16_t>(binary + literal_frequencies[n]);
  for (int n = 7; n < 128; ++n) text = static_cast<uint16_t>(text + literal_frequencies[n]);
  for (int n = 128; n < 256; ++n) binary = static_cast<uint16_t>(binary + literal_frequencies[n]);
  return (text >> 2) >= binary ? 1 : 0;
}

}  // namespace torvik32

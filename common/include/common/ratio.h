// The saving of a compressed size against an original size in tenths of a
// percent, and the percentages that both libraries' messages derive from it.
#pragma once

#include <cstdint>

namespace common {

// Saving of `compressed` against `uncompressed` in tenths of a percent,
// rounded, negative when the data grew; 0 for an empty original. Computed in
// unsigned 32-bit steps (with o/1000 above 2,000,000 so nothing overflows) and
// kept as a signed 16-bit value.
int16_t ratio_permille(uint32_t compressed, uint32_t uncompressed);

// 100 - ratio_permille(part, total) / 10, truncated toward zero: the share of
// `total` that `part` is, in whole percent (progress, or size after compression).
int percent_of(uint32_t part, uint32_t total);

}  // namespace common

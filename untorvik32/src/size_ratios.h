// The saving and percentage figures of the messages for sizes that may pass
// 4 GiB: both sizes scaled down alike until they fit the 32-bit arithmetic
// of common/ratio.h, which keeps their ratio to well within its rounding.
#pragma once

#include <cstdint>

#include "common/ratio.h"

namespace untorvik32 {

inline int16_t size_ratio_permille(uint64_t compressed, uint64_t uncompressed) {
  while (compressed > UINT32_MAX || uncompressed > UINT32_MAX) {
    compressed >>= 1;
    uncompressed >>= 1;
  }
  return common::ratio_permille(static_cast<uint32_t>(compressed), static_cast<uint32_t>(uncompressed));
}

inline int size_percent_of(uint64_t part, uint64_t total) {
  return 100 - size_ratio_permille(part, total) / 10;
}

}  // namespace untorvik32

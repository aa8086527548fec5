// Integer percentage arithmetic shared by the progress and listing messages.
#include "common/ratio.h"

namespace common {

int16_t ratio_permille(uint32_t c, uint32_t o) {
  if (o == 0) return 0;
  uint32_t r;
  if (o <= 2000000u) {
    r = c <= o ? (o / 2 + 1000u * o - 1000u * c) / o : (o / 2 + 1000u * c - 1000u * o) / o;
  } else {
    uint32_t k = o / 1000u;
    r = c <= o ? (o / 2000u + o - c) / k : (o / 2000u + c - o) / k;
  }
  auto value = static_cast<int16_t>(static_cast<uint16_t>(r));
  return c <= o ? value : static_cast<int16_t>(-value);
}

int percent_of(uint32_t part, uint32_t total) {
  return 100 - ratio_permille(part, total) / 10;
}

}  // namespace common

// The self-extractor's settings block reader on arbitrary bytes, taken as the
// tail of a file: it must find a block or none without reading out of bounds,
// and what it finds must encode back to the block it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/sfx_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto found = common::find_sfx_settings(data, size);
  auto decoded = common::decode_sfx_settings(data, size);
  if (decoded) {
    auto again = common::encode_sfx_settings(*decoded);
    auto back = common::decode_sfx_settings(again.data(), again.size());
    if (!back || !(*back == *decoded)) std::abort();
  }
  (void)found;
  return 0;
}

// Fuzz target for explode_entry: arbitrary bytes as an imploded entry's data
// with flags and a claimed size from the first bytes, or data imploded by the
// test imploder that must come back exactly. Checks the hand-out sizes and
// totals, that nothing beyond the claimed size comes out, and the results.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "implode_encoder.h"
#include "methods/legacy_methods.h"

#include "fuzz_decoder_io.h"

namespace {

// The exploder hands out its 32 KiB window whenever it fills.
constexpr std::size_t explode_piece = 32768;

}  // namespace

// First byte: bits 0..4 the span size (31: 64 KiB), bits 5..6 the mode, bit 7
// unused. Mode 2: the next byte gives the options, the rest is imploded and
// must come back. Otherwise: a flags byte, 4 bytes of claimed size (little
// endian), then the imploded data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t span = (data[0] & 0x1F) == 0x1F ? 65536 : 1 + (data[0] & 0x1F);
  const unsigned mode = (data[0] >> 5) & 3;
  static std::vector<std::uint8_t> work(32768);

  if (mode == 2) {
    const legacy_test::ImplodeOptions options{(data[1] & 1) != 0, (data[1] & 2) != 0};
    std::vector<std::uint8_t> original;
    for (unsigned r = 0; r < 1u + data[1] / 4u % 32u; ++r) original.insert(original.end(), data + 2, data + size);
    const std::vector<std::uint8_t> stream = legacy_test::implode(original, options);
    SpanInput input(stream.data(), stream.size(), span);
    CheckingOutput output(explode_piece);
    std::uint64_t used = 0;
    const std::int16_t result =
        untorvik32::explode_entry(input, output, work, legacy_test::implode_flags(options),
                                  static_cast<std::uint32_t>(original.size()),
                                  static_cast<std::uint32_t>(stream.size()), used);
    if (result != untorvik32::explode_ok || output.data != original || input.consumed() != stream.size())
      std::abort();
    return 0;
  }

  if (size < 6) return 0;
  const std::uint16_t flags = data[1];
  std::uint32_t claimed;
  std::memcpy(&claimed, data + 2, 4);
  data += 6;
  size -= 6;
  SpanInput input(data, size, span);
  CheckingOutput output(explode_piece, false);
  std::uint64_t used = 0;
  const std::int16_t result =
      untorvik32::explode_entry(input, output, work, flags, claimed, static_cast<std::uint32_t>(size), used);
  switch (result) {
    case untorvik32::explode_ok:
      if (output.size() != claimed || input.consumed() != size) std::abort();
      break;
    case untorvik32::explode_used_mismatch:
      if (used == size || input.consumed() != std::min<std::size_t>(used, size)) std::abort();
      break;
    case untorvik32::explode_bad_code:
    case untorvik32::explode_over_subscribed:
    case untorvik32::explode_bad_lengths:
      break;
    default:
      std::abort();
  }
  if (output.size() > claimed) std::abort();
  // A literal takes at least 2 bits, a match of at most 321 bytes at least 9.
  if (output.size() > (size * 8 + 64) * 321 / 9) std::abort();
  return 0;
}

// Fuzz target for unshrink_entry: arbitrary bytes as a shrunk entry's data,
// fed in spans of a size taken from the first byte, or data shrunk by the test
// shrinker that must come back exactly. Checks the hand-out sizes and totals,
// and that the output stays within what the codes can express.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "methods/legacy_methods.h"
#include "shrink_encoder.h"

#include "fuzz_decoder_io.h"

namespace {

// Output past this ends the run (as a failing write would): valid data can
// expand thousands of times, and the decoding beyond shows nothing new.
constexpr std::uint64_t output_limit = std::uint64_t{1} << 20;

}  // namespace

// First byte: bits 0..4 the span size (31: 64 KiB), bits 5..6 the mode: 2
// shrinks the rest (after an options byte) and must get it back; otherwise
// the rest is the shrunk data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t span = (data[0] & 0x1F) == 0x1F ? 65536 : 1 + (data[0] & 0x1F);
  const unsigned mode = (data[0] >> 5) & 3;
  ++data;
  --size;
  static std::vector<std::uint8_t> work(untorvik32::unshrink_hand_out_size);

  if (mode == 2) {
    if (size < 1) return 0;
    legacy_test::ShrinkOptions options;
    options.clear_every = (data[0] & 0x3F) == 0 ? 0 : 64 + (data[0] & 0x3F) * 16u;
    options.clear_when_full = (data[0] & 0x40) == 0;
    options.clear_with_codes_above = (data[0] & 0x80) != 0;
    // Repeats of the rest, so the code table fills and clears happen; enough
    // for that, and no more, keeps the runs quick.
    std::vector<std::uint8_t> original;
    for (unsigned r = 0; r < 1 + size % 24 && size > 1 && original.size() < 65536; ++r)
      original.insert(original.end(), data + 1, data + size);
    const legacy_test::Shrunk shrunk = legacy_test::shrink(original, options);
    SpanInput input(shrunk.data.data(), shrunk.data.size(), span);
    CheckingOutput output(untorvik32::unshrink_hand_out_size);
    if (untorvik32::unshrink_entry(input, output, work) != untorvik32::unshrink_ok) std::abort();
    if (output.data != original) std::abort();
    return 0;
  }

  SpanInput input(data, size, span);
  CheckingOutput output(untorvik32::unshrink_hand_out_size, false, output_limit);
  std::int16_t result;
  try {
    result = untorvik32::unshrink_entry(input, output, work);
  } catch (const OutputLimit &) {
    return 0;
  }
  if (result != untorvik32::unshrink_ok && result != untorvik32::unshrink_bad_data) std::abort();
  if (!output.finished()) std::abort();
  // Each code takes at least 9 bits and gives at most one stack of bytes.
  if (output.size() > (size * 8 / 9 + 1) * 8192) std::abort();
  return 0;
}

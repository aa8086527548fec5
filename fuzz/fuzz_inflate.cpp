// Fuzz target for inflate: arbitrary bytes as an entry's compressed data, fed
// in spans of a size taken from the first byte, or zlib's own streams of them.
// Checks hand-out sizes and totals, that other spans change nothing, and that
// what zlib decodes decodes the same.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "methods/inflate.h"

#include "fuzz_decoder_io.h"

namespace {

// zlib's raw inflate of the whole input: true when it reached the end of the stream.
bool zlib_inflate(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef *>(data);
  z.avail_in = static_cast<uInt>(size);
  int status = Z_OK;
  std::uint8_t buffer[65536];
  while (status == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

// zlib's raw deflate of `data` at a level and strategy.
std::vector<std::uint8_t> zlib_deflate(const std::vector<std::uint8_t> &data, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) std::abort();
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
  z.next_in = const_cast<Bytef *>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::int16_t run_inflate(const std::uint8_t *data, std::size_t size, std::size_t span, CheckingOutput &output,
                         std::size_t *consumed = nullptr) {
  static std::vector<std::uint8_t> window(untorvik32::inflate_window_size);
  untorvik32::FixedTableCache cache;
  SpanInput input(data, size, span);
  const std::int16_t result = untorvik32::inflate_entry(input, output, window, cache);
  if (result != 0 && result != 1 && result != 2) std::abort();
  if (result == 0 && !output.finished()) std::abort();
  if (result == 0 && input.consumed() > size) std::abort();
  if (consumed != nullptr) *consumed = input.consumed();
  return result;
}

}  // namespace

// First byte: bits 0..4 the span size (31: 64 KiB), bits 5..6 the mode: 2 makes
// a valid stream with zlib from the rest (level, strategy and repeat count from
// the next bytes) that must come back exactly; otherwise the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t span = (data[0] & 0x1F) == 0x1F ? 65536 : 1 + (data[0] & 0x1F);
  const unsigned mode = (data[0] >> 5) & 3;
  ++data;
  --size;

  if (mode == 2) {
    if (size < 2) return 0;
    const int level = data[0] % 10;
    static const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const int strategy = strategies[(data[0] / 10) % 5];
    const unsigned repeats = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    // Repeats with one byte changed in each, so matches reach far back and the
    // window moves several times.
    std::vector<std::uint8_t> original;
    for (unsigned r = 0; r < repeats; ++r) {
      const std::size_t at = original.size();
      original.insert(original.end(), data, data + size);
      if (size != 0) original[at + r % size] ^= static_cast<std::uint8_t>(r);
    }
    const std::vector<std::uint8_t> stream = zlib_deflate(original, level, strategy);
    CheckingOutput output(untorvik32::inflate_hand_out_size);
    if (run_inflate(stream.data(), stream.size(), span, output) != 0 || output.data != original) std::abort();
    return 0;
  }

  CheckingOutput output(untorvik32::inflate_hand_out_size);
  std::size_t consumed = 0;
  const std::int16_t result = run_inflate(data, size, span, output, &consumed);
  // The wide loop and the careful path agree: served in other spans, the same
  // bytes give the same result, the same hand-outs and the same bytes taken.
  CheckingOutput other_output(untorvik32::inflate_hand_out_size);
  std::size_t other_consumed = 0;
  const std::size_t other_span = span == 65536 ? 7 : 65536;
  if (run_inflate(data, size, other_span, other_output, &other_consumed) != result ||
      other_output.data != output.data || other_consumed != consumed)
    std::abort();
  std::vector<std::uint8_t> expected;
  if (zlib_inflate(data, size, expected)) {
    // zlib's checks are at least as strict as ours, so what it decodes we decode.
    if (result != 0 || output.data != expected) std::abort();
  }
  return 0;
}

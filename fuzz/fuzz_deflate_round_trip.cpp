// Fuzz target for the Deflate encoder: arbitrary input, level, output kind and
// read sizes; zlib's raw inflate must give the input back, a stored entry must be
// the input itself, and a second run must produce the same bytes.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deflate_encoder.h"

namespace {

struct Output {
  std::vector<uint8_t> bytes;
  torvik32::DeflateEntryFields fields;
  torvik32::DeflateEntryResult result;
};

Output compress(torvik32::DeflateEncoder &encoder, const std::vector<uint8_t> &input, int level, bool seekable,
                std::size_t chunk) {
  Output out;
  std::size_t position = 0;
  torvik32::DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    std::size_t n = std::min<std::size_t>(length, input.size() - position);
    if (chunk != 0) n = std::min(n, chunk);
    if (n != 0) std::memcpy(buffer, input.data() + position, n);
    position += n;
    return static_cast<int32_t>(n);
  };
  torvik32::DeflateWriter write = [&](const uint8_t *b, std::size_t n) { out.bytes.insert(out.bytes.end(), b, b + n); };
  out.result = encoder.compress(level, seekable, read, write, out.fields);
  return out;
}

bool inflate_equals(const std::vector<uint8_t> &stream, const std::vector<uint8_t> &expected) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::vector<uint8_t> in = stream;
  in.push_back(0);
  std::vector<uint8_t> out(expected.size() + 1);
  z.next_in = in.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const bool ok = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out == expected.size() &&
                  std::equal(expected.begin(), expected.end(), out.begin());
  inflateEnd(&z);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  // Byte 0: level, output kind and read size; byte 1: how many times the rest is
  // repeated, so that short inputs also make the window slide.
  const int level = 1 + data[0] % 3;
  const bool seekable = (data[0] & 0x04) != 0;
  static const std::size_t chunks[] = {0, 1, 7, 300};
  const std::size_t chunk = chunks[(data[0] >> 3) & 3];
  const unsigned repeats = 1 + data[1] % 40;
  std::vector<uint8_t> input;
  for (unsigned r = 0; r < repeats; ++r) {
    input.insert(input.end(), data + 2, data + size);
    if (r % 3 == 1) input.push_back(static_cast<uint8_t>(r));  // shifts the repeats against each other
  }

  torvik32::DeflateEncoder encoder;
  const Output first = compress(encoder, input, level, seekable, chunk);
  if (first.result.input_size != input.size()) std::abort();
  if (first.result.compressed_size != first.bytes.size()) std::abort();
  if (first.fields.method == 0) {
    if (!seekable || first.bytes != input) std::abort();
  } else if (first.fields.method != 8 || !inflate_equals(first.bytes, input)) {
    std::abort();
  }
  const uint16_t level_bit = level == 1 ? 4 : level == 3 ? 2 : 0;
  if (first.fields.general_purpose_flags != level_bit) std::abort();
  // Same input again, through the same encoder: the same bytes.
  const Output second = compress(encoder, input, level, seekable, chunk);
  if (second.bytes != first.bytes || second.fields.method != first.fields.method) std::abort();
  return 0;
}

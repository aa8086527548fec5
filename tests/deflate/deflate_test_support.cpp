// Helpers shared by the Deflate encoder's tests: input generators, the memory
// reader and writer, and zlib as the raw-Deflate oracle.
#include "deflate_test_support.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace torvik32::testing {

namespace {

// Advances state in place and returns it, so a given seed always reproduces the same sequence.
uint32_t next_random(uint32_t &state) {
  // xorshift32: fixed seeds, same bytes on every machine.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

// Takes bits 8 and up of each output modulo alphabet, so alphabet must be at least 1; alphabet 4
// gives bytes 0..3.
std::vector<uint8_t> random_bytes(std::size_t size, uint32_t seed, unsigned alphabet) {
  uint32_t state = seed * 2654435761u + 1;
  std::vector<uint8_t> bytes(size);
  for (auto &b : bytes) b = static_cast<uint8_t>((next_random(state) >> 8) % alphabet);
  return bytes;
}

std::vector<uint8_t> de_bruijn_bytes(unsigned alphabet, uint8_t first) {
  // Lyndon words of length dividing 3, concatenated in order, make a cyclic
  // sequence with every string once; the first two symbols again close the cycle.
  std::vector<uint8_t> sequence;
  // a[0] stays 0 as the base that a[t - p] reads when p equals t.
  std::vector<unsigned> a(4 * 3, 0);
  // t is the next position to fill and p the length of the current Lyndon prefix; once three
  // positions are filled, the prefix is emitted only when p divides 3.
  std::function<void(unsigned, unsigned)> generate = [&](unsigned t, unsigned p) {
    if (t > 3) {
      if (3 % p == 0) {
        for (unsigned j = 1; j <= p; ++j) sequence.push_back(static_cast<uint8_t>(first + a[j]));
      }
      return;
    }
    a[t] = a[t - p];
    generate(t + 1, p);
    for (unsigned j = a[t - p] + 1; j < alphabet; ++j) {
      a[t] = j;
      generate(t + 1, t);
    }
  };
  // Example: alphabet 2 from 'a' yields words a, aab, abb, b, so aaababbb, and the closing aa
  // gives aaababbbaa, whose eight three-byte windows all differ.
  generate(1, 1);
  sequence.push_back(sequence[0]);
  sequence.push_back(sequence[1]);
  return sequence;
}

std::vector<uint8_t> text_bytes(std::size_t size, uint32_t seed) {
  static const char *const words[] = {"the",   "archive", "entry",  "of",     "and",   "compressed", "window",
                                      "match", "block",   "a",      "length", "tree",  "distance",   "to",
                                      "in",    "data",    "stored", "bytes",  "level", "which"};
  uint32_t state = seed * 2654435761u + 7;
  std::vector<uint8_t> bytes;
  // The last word can overshoot size; the spare room covers it before resize cuts the tail,
  // possibly mid-word.
  bytes.reserve(size + 16);
  while (bytes.size() < size) {
    const std::string word = words[next_random(state) % 20];
    bytes.insert(bytes.end(), word.begin(), word.end());
    // About one separator in eleven is a line end.
    bytes.push_back(next_random(state) % 11 == 0 ? '\n' : ' ');
  }
  bytes.resize(size);
  return bytes;
}

Compressed compress_bytes(DeflateEncoder &encoder, const std::vector<uint8_t> &input, int level,
                          bool output_is_seekable, std::size_t chunk) {
  Compressed out;
  std::size_t position = 0;
  // Hands over at most length bytes, or chunk when nonzero, and 0 once input is used up; position
  // carries across calls through the capture.
  DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    std::size_t count = std::min<std::size_t>(length, input.size() - position);
    if (chunk != 0) count = std::min(count, chunk);
    // Skipped for an empty read, where input.data() may be null.
    if (count != 0) std::memcpy(buffer, input.data() + position, count);
    position += count;
    return static_cast<int32_t>(count);
  };
  DeflateWriter write = [&](const uint8_t *bytes, std::size_t length) {
    out.bytes.insert(out.bytes.end(), bytes, bytes + length);
    ++out.writer_calls;
  };
  out.result = encoder.compress(level, output_is_seekable, read, write, out.fields);
  return out;
}

Compressed compress_bytes(const std::vector<uint8_t> &input, int level, bool output_is_seekable) {
  DeflateEncoder encoder;
  return compress_bytes(encoder, input, level, output_is_seekable);
}

bool zlib_inflate(const std::vector<uint8_t> &stream, std::vector<uint8_t> &out) {
  out.clear();
  z_stream z{};
  // Window bits -15 select raw Deflate, with no zlib header or trailer.
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::vector<uint8_t> input = stream;
  input.push_back(0);  // zlib needs a byte to point at even for an empty stream
  z.next_in = input.data();
  // The extra byte lies outside avail_in, so zlib never reads it as data.
  z.avail_in = static_cast<uInt>(stream.size());
  uint8_t buffer[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    // A buffer error with no input left means the stream is cut short; stop instead of looping.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  // Needs both the end marker and every input byte consumed, so bytes after the final block also
  // fail.
  const bool ok = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return ok;
}

}  // namespace torvik32::testing

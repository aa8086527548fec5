// Helpers shared by the Deflate encoder's tests: deterministic inputs, a memory
// reader and writer around the encoder, and zlib's raw inflate as the oracle.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "deflate_encoder.h"

namespace torvik32::testing {

// Bytes from a fixed-seed generator, each below `alphabet` (1..256).
std::vector<uint8_t> random_bytes(std::size_t size, uint32_t seed, unsigned alphabet = 256);

// A sequence over `alphabet` symbols (starting at byte `first`) in which every
// three-byte string occurs exactly once: alphabet^3 + 2 bytes with no repeated
// string a match could use.
std::vector<uint8_t> de_bruijn_bytes(unsigned alphabet, uint8_t first);

// Text-like bytes: words from a small vocabulary, spaces and line ends.
std::vector<uint8_t> text_bytes(std::size_t size, uint32_t seed);

struct Compressed {
  std::vector<uint8_t> bytes;
  DeflateEntryFields fields;
  DeflateEntryResult result;
  std::size_t writer_calls = 0;
};

// Compresses `input` as one entry. `chunk` limits how many bytes one read hands
// over (0: as many as asked for).
Compressed compress_bytes(DeflateEncoder &encoder, const std::vector<uint8_t> &input, int level,
                          bool output_is_seekable, std::size_t chunk = 0);
Compressed compress_bytes(const std::vector<uint8_t> &input, int level, bool output_is_seekable);

// zlib's raw inflate of a whole stream; false when zlib rejects it or it does not
// end exactly at the end of `stream`.
bool zlib_inflate(const std::vector<uint8_t> &stream, std::vector<uint8_t> &out);

}  // namespace torvik32::testing

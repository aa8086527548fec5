// A small Deflate stream reader for the encoder's tests: walks a raw Deflate
// stream block by block and records each block's type, header fields, code
// lengths and symbols, so tests can check the encoder's decisions bit by bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvik32::testing {

struct DecodedSymbol {
  uint16_t literal = 0;   // the byte, when length is 0
  uint16_t length = 0;    // match length 3..258, or 0 for a literal
  uint16_t distance = 0;  // match distance
};

struct DecodedBlock {
  bool final = false;
  int type = -1;  // 0 stored, 1 fixed, 2 dynamic
  // Stored blocks: LEN and NLEN as read, and the padding bits skipped before them.
  uint32_t stored_len = 0;
  uint32_t stored_nlen = 0;
  uint32_t padding_bits = 0;
  uint32_t padding_value = 0;
  // Dynamic blocks: the header counts and the code lengths it carries.
  int literal_codes = 0;
  int distance_codes = 0;
  int code_length_codes = 0;
  std::vector<uint8_t> literal_lengths;
  std::vector<uint8_t> distance_lengths;
  std::vector<DecodedSymbol> symbols;  // end-of-block not included
  uint64_t output_bytes = 0;           // bytes this block produced
};

struct DecodedStream {
  bool ok = false;
  std::string error;
  std::vector<DecodedBlock> blocks;
  std::vector<uint8_t> output;
  uint64_t bytes_used = 0;  // stream bytes up to the end of the final block
};

DecodedStream decode_deflate(const std::vector<uint8_t> &stream);

// True when the non-zero lengths form a complete prefix code (Kraft sum exactly 1).
bool lengths_are_complete(const std::vector<uint8_t> &lengths);

}  // namespace torvik32::testing

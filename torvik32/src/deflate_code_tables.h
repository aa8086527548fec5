// The fixed facts of the Deflate format that the encoder codes with: length and
// distance bases and extra bits, the maps from match values to codes, the order of
// the code-length code lengths, and the fixed Huffman codes. Built at compile time.
#pragma once

#include <array>
#include <cstdint>

namespace torvik32::deflate {

inline constexpr int length_codes = 29;    // codes 257..285
inline constexpr int literal_length_leaves = 286;
inline constexpr int distance_leaves = 30;
inline constexpr int code_length_leaves = 19;
inline constexpr int fixed_literal_length_leaves = 288;
inline constexpr int end_of_block = 256;
inline constexpr int max_code_length = 15;
inline constexpr int max_code_length_code_length = 7;

inline constexpr std::array<uint8_t, length_codes> length_extra_bits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<uint8_t, distance_leaves> distance_extra_bits = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr std::array<uint8_t, code_length_leaves> code_length_extra_bits = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the code-length code lengths are sent.
inline constexpr std::array<uint8_t, code_length_leaves> code_length_order = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Match length - 3 of each length code's first length.
inline constexpr std::array<uint8_t, length_codes> base_length = [] {
  std::array<uint8_t, length_codes> base{};
  int length = 0;
  for (int code = 0; code < length_codes - 1; ++code) {
    base[code] = static_cast<uint8_t>(length);
    length += 1 << length_extra_bits[code];
  }
  // Length 258 has a code of its own rather than the last value of code 284.
  base[length_codes - 1] = 255;
  return base;
}();

// Distance - 1 of each distance code's first distance.
inline constexpr std::array<uint16_t, distance_leaves> base_distance = [] {
  std::array<uint16_t, distance_leaves> base{};
  int distance = 0;
  for (int code = 0; code < distance_leaves; ++code) {
    base[code] = static_cast<uint16_t>(distance);
    distance += 1 << distance_extra_bits[code];
  }
  return base;
}();

// Match length - 3 -> length code (0..28).
inline constexpr std::array<uint8_t, 256> length_code = [] {
  std::array<uint8_t, 256> map{};
  int length = 0;
  for (int code = 0; code < length_codes - 1; ++code) {
    for (int n = 0; n < (1 << length_extra_bits[code]); ++n) map[length++] = static_cast<uint8_t>(code);
  }
  map[255] = length_codes - 1;
  return map;
}();

// Distance - 1 -> distance code, in two halves: distances below 256 directly, the
// rest by distance >> 7 (every code from 16 on spans a multiple of 128).
inline constexpr std::array<uint8_t, 512> distance_code_map = [] {
  std::array<uint8_t, 512> map{};
  int distance = 0;
  int code = 0;
  for (; code < 16; ++code) {
    for (int n = 0; n < (1 << distance_extra_bits[code]); ++n) map[distance++] = static_cast<uint8_t>(code);
  }
  distance >>= 7;
  for (; code < distance_leaves; ++code) {
    for (int n = 0; n < (1 << (distance_extra_bits[code] - 7)); ++n) {
      map[256 + distance++] = static_cast<uint8_t>(code);
    }
  }
  return map;
}();

inline unsigned distance_code(unsigned distance_minus_1) {
  return distance_minus_1 < 256 ? distance_code_map[distance_minus_1]
                                : distance_code_map[256 + (distance_minus_1 >> 7)];
}

// Code lengths of the fixed literal/length code.
inline constexpr std::array<uint8_t, fixed_literal_length_leaves> fixed_literal_length_lengths = [] {
  std::array<uint8_t, fixed_literal_length_leaves> lengths{};
  for (int n = 0; n < fixed_literal_length_leaves; ++n) {
    lengths[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
  }
  return lengths;
}();
inline constexpr unsigned fixed_distance_length = 5;

}  // namespace torvik32::deflate

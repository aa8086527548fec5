// Builds inflate's packed decoding tables from code lengths: canonical codes,
// bit-reversed for a least-significant-bit-first reader, replicated across the
// root table, with sub-tables sized to the longest code under each prefix.
#include "inflate_tables.h"

#include <array>
#include <cstring>

namespace untorvik32 {
namespace {

constexpr std::array<std::uint16_t, 29> length_bases = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distance_bases = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distance_extra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr std::array<std::uint32_t, 288> make_litlen_entries() {
  std::array<std::uint32_t, 288> entries{};
  for (std::uint32_t symbol = 0; symbol < 256; ++symbol) entries[symbol] = entry_literal | (symbol << 8);
  entries[256] = entry_special | entry_end;
  for (std::size_t i = 0; i < length_bases.size(); ++i)
    entries[257 + i] = (std::uint32_t{length_bases[i]} << 16) | length_extra[i];
  // Codes 286 and 287 take part in the code but stand for no length.
  entries[286] = entry_special;
  entries[287] = entry_special;
  return entries;
}

constexpr std::array<std::uint32_t, 32> make_distance_entries() {
  std::array<std::uint32_t, 32> entries{};
  for (std::size_t i = 0; i < distance_bases.size(); ++i)
    entries[i] = (std::uint32_t{distance_bases[i]} << 16) | distance_extra[i];
  // Codes 30 and 31 may be declared but have no distance.
  entries[30] = distance_special;
  entries[31] = distance_special;
  return entries;
}

constexpr std::array<std::uint32_t, 19> make_code_length_entries() {
  std::array<std::uint32_t, 19> entries{};
  for (std::uint32_t symbol = 0; symbol < 19; ++symbol) entries[symbol] = symbol << 16;
  return entries;
}

constexpr std::array<std::uint8_t, 256> make_byte_reversals() {
  std::array<std::uint8_t, 256> reversals{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1u) << (7 - bit);
    reversals[byte] = static_cast<std::uint8_t>(reversed);
  }
  return reversals;
}

constexpr auto byte_reversals = make_byte_reversals();

// The low `length` bits of `code` (at most 16) in reverse order: codes are
// stored first bit first, the reader takes the lowest bit first.
unsigned reverse_bits(unsigned code, unsigned length) {
  const unsigned reversed16 = (unsigned{byte_reversals[code & 0xFF]} << 8) | byte_reversals[(code >> 8) & 0xFF];
  return reversed16 >> (16 - length);
}

// The entry of a symbol whose code has `bits` bits in the table it sits in.
// An invalid code's entry stays the bare flag.
std::uint32_t coded_entry(std::uint32_t symbol_entry, unsigned bits, const InflateTableFormat &format) {
  if (symbol_entry == format.special) return symbol_entry;
  if (symbol_entry & format.literal) return symbol_entry + bits;
  return symbol_entry + bits + (bits << 8);
}

}  // namespace

const std::array<std::uint32_t, 288> litlen_symbol_entries = make_litlen_entries();
const std::array<std::uint32_t, 32> distance_symbol_entries = make_distance_entries();
const std::array<std::uint32_t, 19> code_length_symbol_entries = make_code_length_entries();

int build_inflate_table(const std::uint8_t *lengths, unsigned count, const std::uint32_t *symbol_entries,
                        unsigned root_bits, const InflateTableFormat &format, std::uint32_t *table) {
  // Two sets of counts, so consecutive symbols of one length do not wait on
  // each other's increments.
  unsigned counts[max_code_bits + 1] = {};
  unsigned odd_counts[max_code_bits + 1] = {};
  unsigned symbol = 0;
  for (; symbol + 1 < count; symbol += 2) {
    ++counts[lengths[symbol]];
    ++odd_counts[lengths[symbol + 1]];
  }
  if (symbol < count) ++counts[lengths[symbol]];
  for (unsigned length = 0; length <= max_code_bits; ++length) counts[length] += odd_counts[length];

  unsigned longest = 0;
  for (unsigned length = 1; length <= max_code_bits; ++length)
    if (counts[length] != 0) longest = length;

  const std::size_t root_size = std::size_t{1} << root_bits;
  if (longest == 0) {
    for (std::size_t i = 0; i < root_size; ++i) table[i] = format.special;
    return 0;
  }

  // Code space left at each length, in units of the current length's codes.
  int left = 1;
  for (unsigned length = 1; length <= max_code_bits; ++length) {
    left = (left << 1) - static_cast<int>(counts[length]);
    if (left < 0) return 2;
  }
  const bool incomplete = left > 0;

  // Symbols sorted by code length, stable by symbol value: canonical order.
  unsigned offsets[max_code_bits + 2] = {};
  for (unsigned length = 1; length <= max_code_bits; ++length) offsets[length + 1] = offsets[length] + counts[length];
  std::uint16_t sorted[288];
  for (symbol = 0; symbol < count; ++symbol)
    if (lengths[symbol] != 0) sorted[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);

  // Codes of each sorted symbol, canonical (values rise within a length).
  unsigned codes[288];
  unsigned total = 0;
  {
    unsigned code = 0;
    for (unsigned length = 1; length <= max_code_bits; ++length) {
      for (unsigned i = 0; i < counts[length]; ++i) codes[total++] = code++;
      code <<= 1;
    }
  }

  // The root table grows with the code length: a table for `length` bits is
  // the one for a bit less, twice, with the codes of `length` bits put in.
  // Code space no symbol uses keeps the invalid entry it starts with.
  std::size_t size = 1;
  table[0] = format.special;
  unsigned i = 0;
  for (unsigned length = 1; length <= root_bits; ++length) {
    std::memcpy(table + size, table, size * sizeof *table);
    size *= 2;
    for (; i < total && lengths[sorted[i]] == length; ++i)
      table[reverse_bits(codes[i], length)] = coded_entry(symbol_entries[sorted[i]], length, format);
  }

  // Longer codes go into sub-tables behind links in the root.
  std::size_t next_free = root_size;
  unsigned open_prefix = ~0u;
  std::size_t sub_offset = 0;
  unsigned sub_bits = 0;
  for (; i < total; ++i) {
    const unsigned length = lengths[sorted[i]];
    const unsigned code = codes[i];
    const unsigned prefix = reverse_bits(code >> (length - root_bits), root_bits);
    if (prefix != open_prefix) {
      // Codes under one prefix are adjacent in canonical order and the last
      // of them is the longest: it sets the sub-table's size.
      unsigned last = i;
      while (last + 1 < total &&
             (codes[last + 1] >> (lengths[sorted[last + 1]] - root_bits)) == (code >> (length - root_bits)))
        ++last;
      open_prefix = prefix;
      sub_bits = lengths[sorted[last]] - root_bits;
      sub_offset = next_free;
      next_free += std::size_t{1} << sub_bits;
      if (incomplete)
        for (std::size_t k = 0; k < (std::size_t{1} << sub_bits); ++k) table[sub_offset + k] = format.special;
      table[prefix] = format.link | (static_cast<std::uint32_t>(sub_offset) << 12) | (sub_bits << 8) | root_bits;
    }
    const unsigned here = length - root_bits;
    const std::uint32_t entry = coded_entry(symbol_entries[sorted[i]], here, format);
    for (std::size_t index = reverse_bits(code & ((1u << here) - 1), here); index < (std::size_t{1} << sub_bits);
         index += std::size_t{1} << here)
      table[sub_offset + index] = entry;
  }
  return (incomplete && longest != 1) ? 1 : 0;
}

}  // namespace untorvik32

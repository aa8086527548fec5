// Inflate's own decoding tables: packed 32-bit entries in a wide root table
// with one level of sub-tables, so a literal, or a whole length or distance
// with its extra bits, is found with one lookup, rarely two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace untorvik32 {

// Every entry keeps in bits 0..7 the bits to drop for it: the code's bits in
// its table, plus the extra bits of a length or distance; for a link, the
// root bits.
//
// Literal/length (and code-length) entries:
//   literal     bit 31; bits 8..15 the byte
//   length      bits 8..11 code bits (the extra bits follow them), bits 16..24
//               the base length (code-length entries: the symbol)
//   special     bit 29: with bit 28 end of block (bits 8..11 code bits), with
//               bit 27 a link (bits 8..11 the sub-table's index bits, bits
//               12..26 its offset), alone an invalid code
// Distance entries:
//   distance    bits 8..11 code bits, bits 16..30 the base distance
//   special     bit 31: with bit 30 a link (as above), alone an invalid code
inline constexpr std::uint32_t entry_literal = 0x80000000u;
inline constexpr std::uint32_t entry_special = 0x20000000u;
inline constexpr std::uint32_t entry_end = 0x10000000u;
inline constexpr std::uint32_t entry_link = 0x08000000u;
inline constexpr std::uint32_t distance_special = 0x80000000u;
inline constexpr std::uint32_t distance_link = 0x40000000u;

// Which flags a table's special entries carry.
struct InflateTableFormat {
  std::uint32_t special;  // an invalid code: this flag alone
  std::uint32_t link;     // a link: these flags, with offset and index bits
  std::uint32_t literal;  // entries with this flag carry a byte, not code bits
};
inline constexpr InflateTableFormat litlen_format{entry_special, entry_special | entry_link, entry_literal};
inline constexpr InflateTableFormat distance_format{distance_special, distance_special | distance_link, 0};
inline constexpr InflateTableFormat code_length_format{entry_special, entry_special | entry_link, 0};

inline constexpr unsigned litlen_root_bits = 11;
inline constexpr unsigned distance_root_bits = 8;
inline constexpr unsigned code_length_root_bits = 7;
inline constexpr unsigned max_code_bits = 15;

// Room for the root table and one sub-table per symbol at most: every sub-table
// holds at least one code and at most 2^(15 - root) entries.
inline constexpr std::size_t litlen_table_capacity =
    (std::size_t{1} << litlen_root_bits) + 288 * (std::size_t{1} << (max_code_bits - litlen_root_bits));
inline constexpr std::size_t distance_table_capacity =
    (std::size_t{1} << distance_root_bits) + 32 * (std::size_t{1} << (max_code_bits - distance_root_bits));
inline constexpr std::size_t code_length_table_capacity = std::size_t{1} << code_length_root_bits;
static_assert(litlen_table_capacity <= 0x8000 && distance_table_capacity <= 0x8000, "offsets fit a link entry");

// The offset of the sub-table a link entry leads to.
inline std::size_t link_offset(std::uint32_t entry) { return (entry >> 12) & 0x7FFF; }

// What each symbol decodes to, before its code length is added: literal/length
// symbols 0..287 (286 and 287 invalid), distance symbols 0..31 (30 and 31
// invalid), code-length symbols 0..18.
extern const std::array<std::uint32_t, 288> litlen_symbol_entries;
extern const std::array<std::uint32_t, 32> distance_symbol_entries;
extern const std::array<std::uint32_t, 19> code_length_symbol_entries;

// Builds a table for `count` code lengths (each 0..15) into `table`, which must
// hold the capacity above for `root_bits`. Results: 0 complete, or empty
// (every entry invalid), or incomplete with longest length 1 (a lone code of
// one bit); 1 incomplete (table built, unused codes invalid); 2 over-subscribed
// (no table).
int build_inflate_table(const std::uint8_t *lengths, unsigned count, const std::uint32_t *symbol_entries,
                        unsigned root_bits, const InflateTableFormat &format, std::uint32_t *table);

}  // namespace untorvik32

// Inflate's own decoding tables: packed 32-bit entries in a wide root table
// with one level of sub-tables, so a literal or a whole length with its extra
// bits is found with one or two lookups. Same set results as build_decode_table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace untorvik32 {

// Entry layout:
//   bits 0..7   bits to drop for this entry (code bits here plus extra bits;
//               for a link: the root bits)
//   bits 8..11  code bits here (the extra bits follow them); for a link: the
//               sub-table's index bits
//   bit  12     end of block
//   bit  13     link to a sub-table
//   bit  14     special: link, end of block or invalid code
//   bits 16..30 value: base length, base distance, code-length symbol, or the
//               sub-table's offset for a link
//   bit  31     literal; its byte is in bits 16..23
inline constexpr std::uint32_t entry_end = 0x1000;
inline constexpr std::uint32_t entry_link = 0x2000;
inline constexpr std::uint32_t entry_special = 0x4000;
inline constexpr std::uint32_t entry_literal = 0x80000000u;
inline constexpr std::uint32_t entry_invalid = entry_special;

inline constexpr unsigned litlen_root_bits = 10;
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

// What each symbol decodes to, before its code length is added: literal/length
// symbols 0..287 (286 and 287 invalid), distance symbols 0..31 (30 and 31
// invalid), code-length symbols 0..18.
extern const std::array<std::uint32_t, 288> litlen_symbol_entries;
extern const std::array<std::uint32_t, 32> distance_symbol_entries;
extern const std::array<std::uint32_t, 19> code_length_symbol_entries;

// Builds a table for `count` code lengths (each 0..15) into `table`, which must
// hold the capacity above for `root_bits`. Results as build_decode_table:
// 0 complete, or empty (every entry invalid), or incomplete with longest
// length 1; 1 incomplete (table built, unused codes invalid); 2 over-subscribed
// (no table).
int build_inflate_table(const std::uint8_t *lengths, unsigned count, const std::uint32_t *symbol_entries,
                        unsigned root_bits, std::uint32_t *table);

}  // namespace untorvik32

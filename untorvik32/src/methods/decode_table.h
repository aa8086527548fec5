// The decoding-table builder of the method-6 decoder (explode): canonical
// codes into a root table of a chosen width with linked sub-tables, entries
// carrying an operation byte, a bit count and a value or link.
#pragma once

#include <cstdint>

namespace untorvik32 {

// Operations of a table entry.
inline constexpr std::uint8_t decode_op_literal = 16;  // value is a simple symbol
inline constexpr std::uint8_t decode_op_link = 16;     // above this: link to a sub-table of (operation - 16) bits
inline constexpr std::uint8_t decode_op_invalid = 99;  // no symbol has this code
// Below 16: a base value (length or distance) followed by that many extra bits.

struct DecodeEntry {
  std::uint8_t operation = decode_op_invalid;
  std::uint8_t bits = 0;     // bits this entry consumes within its table
  std::uint16_t value = 0;   // symbol or base value
  const DecodeEntry *link = nullptr;  // sub-table, for link operations
};

// Every table of one build, released together. Move-only.
class DecodeTable {
 public:
  DecodeTable() = default;
  ~DecodeTable();
  DecodeTable(DecodeTable &&other) noexcept;
  DecodeTable &operator=(DecodeTable &&other) noexcept;
  DecodeTable(const DecodeTable &) = delete;
  DecodeTable &operator=(const DecodeTable &) = delete;

  // The root table, or null when the build made none (all lengths 0).
  const DecodeEntry *root() const { return root_; }

 private:
  struct Chunk {
    Chunk *next;
    DecodeEntry *entries;
  };
  friend int build_decode_table(const std::uint8_t *, unsigned, unsigned, const std::uint16_t *,
                                const std::uint8_t *, DecodeTable &, unsigned &);
  friend void free_decode_table(DecodeTable &);

  const DecodeEntry *root_ = nullptr;
  Chunk *chunks_ = nullptr;
};

// Builds tables for `count` code lengths (each 0..16). Symbols below
// `simple_count` decode to themselves (operation decode_op_literal); the others
// take base[symbol - simple_count] as value and extra[symbol - simple_count]
// as operation (both may be null when simple_count == count). `width` is the
// requested root width on entry and the width the root table uses on return.
// Results: 0 complete (also an empty set: no table, width 0); 1 incomplete
// (tables built, unused codes invalid); 2 over-subscribed (no table); 4 out of
// memory (nothing kept).
// Any tables `out` held before are released first.
int build_decode_table(const std::uint8_t *lengths, unsigned count, unsigned simple_count, const std::uint16_t *base,
                       const std::uint8_t *extra, DecodeTable &out, unsigned &width);

// Releases every table of one build.
void free_decode_table(DecodeTable &table);

}  // namespace untorvik32

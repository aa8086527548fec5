// Builds linked decoding tables from code lengths: sizes each sub-table to the
// codes that fall under it and marks code space that no symbol uses as invalid.
#include "decode_table.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace untorvik32 {

namespace {
// Longest code length accepted; a longer length is counted with the zero lengths and gets no code.
constexpr unsigned max_length = 16;
}

DecodeTable::~DecodeTable() { free_decode_table(*this); }

DecodeTable::DecodeTable(DecodeTable &&other) noexcept
    : root_(std::exchange(other.root_, nullptr)), chunks_(std::exchange(other.chunks_, nullptr)) {}

DecodeTable &DecodeTable::operator=(DecodeTable &&other) noexcept {
  if (this != &other) {
    free_decode_table(*this);
    root_ = std::exchange(other.root_, nullptr);
    chunks_ = std::exchange(other.chunks_, nullptr);
  }
  return *this;
}

// Each chunk owns one entries array, and root_ points into one of them, so root_ is only cleared
// and never deleted on its own.
void free_decode_table(DecodeTable &table) {
  DecodeTable::Chunk *chunk = table.chunks_;
  while (chunk != nullptr) {
    DecodeTable::Chunk *next = chunk->next;
    delete[] chunk->entries;
    delete chunk;
    chunk = next;
  }
  table.chunks_ = nullptr;
  table.root_ = nullptr;
}

int build_decode_table(const std::uint8_t *lengths, unsigned count, unsigned simple_count, const std::uint16_t *base,
                       const std::uint8_t *extra, DecodeTable &out, unsigned &width) {
  // Freed first so that every failure return leaves `out` empty; `out` is filled only at the end,
  // by a move.
  free_decode_table(out);

  unsigned counts[max_length + 1] = {};
  for (unsigned symbol = 0; symbol < count; ++symbol) ++counts[lengths[symbol] <= max_length ? lengths[symbol] : 0];
  // No code at all: `out` keeps no root, and the result is 0, as for a complete set.
  if (counts[0] == count) {
    width = 0;
    return 0;
  }

  unsigned shortest = 1;
  while (counts[shortest] == 0) ++shortest;
  unsigned longest = max_length;
  while (counts[longest] == 0) --longest;
  // The request is clamped to shortest..longest: a request of 9 with lengths 2..7 gives at most 7.
  // The sizing below may still make the root smaller.
  unsigned limit = width;
  if (limit < shortest) limit = shortest;
  if (limit > longest) limit = longest;

  // Kraft check; unused space becomes invalid codes of the longest length.
  int space = 1 << shortest;
  // Each pass subtracts one length's codes and doubles the rest. For lengths {1,2}: 2-1=1, doubled
  // to 2, minus 1 leaves 1, so counts[2] becomes 2 and one invalid 2-bit code is added.
  for (unsigned length = shortest; length < longest; ++length, space <<= 1) {
    space -= static_cast<int>(counts[length]);
    if (space < 0) return 2;
  }
  space -= static_cast<int>(counts[longest]);
  if (space < 0) return 2;
  const unsigned unused = static_cast<unsigned>(space);
  counts[longest] += unused;

  // Symbols in canonical order: by length, then by symbol value.
  unsigned start[max_length + 2] = {};
  for (unsigned length = 1; length <= max_length; ++length)
    start[length + 1] = start[length] + (length == longest ? counts[length] - unused : counts[length]);
  const unsigned real_codes = start[max_length + 1];
  std::unique_ptr<unsigned[]> sorted(new (std::nothrow) unsigned[real_codes]);
  if (!sorted) return 4;
  for (unsigned symbol = 0; symbol < count; ++symbol) {
    const unsigned length = lengths[symbol];
    if (length != 0 && length <= max_length) sorted[start[length]++] = symbol;
  }

  // Open tables, innermost last: bits covered before each, its size, and the
  // low bits of the code that lead into it.
  struct Level {
    DecodeEntry *table;
    unsigned before;
    unsigned size_bits;
    unsigned prefix;
  };
  Level levels[max_length + 1];
  int depth = -1;

  // Built in a local so that an early return 4 frees every chunk made so far through its
  // destructor.
  DecodeTable built;
  unsigned code = 0;  // the current code, bit-reversed for table indexing
  unsigned next_symbol = 0;
  // Moving to a longer length needs no change to `code`: the canonical code gains a low zero,
  // which in reversed form is the new high bit, already 0.
  for (unsigned length = shortest; length <= longest; ++length) {
    for (unsigned left = counts[length]; left > 0; --left) {
      while (depth < 0 || length > levels[depth].before + levels[depth].size_bits) {
        const unsigned before = depth < 0 ? 0 : levels[depth].before + levels[depth].size_bits;
        unsigned size_bits = length - before;
        const unsigned size_limit = std::min(longest - before, limit);
        if (size_bits >= size_limit) {
          size_bits = size_limit;
        } else if ((1u << size_bits) > left) {
          // Grow while the codes of the next lengths cannot fill the patterns left.
          unsigned free_patterns = (1u << size_bits) - left;
          // With lengths {1,2,3,3} and width 9 (limit 3), one 1-bit code leaves 1 pattern free.
          // Doubled to 2, the single 2-bit code cannot fill it, so the table grows to 3 bits and
          // holds every code.
          while (++size_bits < size_limit) {
            free_patterns <<= 1;
            if (free_patterns <= counts[before + size_bits]) break;
            free_patterns -= counts[before + size_bits];
          }
        }

        const std::size_t entries = std::size_t{1} << size_bits;
        auto *chunk = new (std::nothrow) DecodeTable::Chunk{built.chunks_, nullptr};
        if (chunk == nullptr) return 4;  // `built` releases what was made
        chunk->entries = new (std::nothrow) DecodeEntry[entries];
        if (chunk->entries == nullptr) {
          delete chunk;
          return 4;
        }
        built.chunks_ = chunk;
        if (depth < 0) {
          built.root_ = chunk->entries;
          width = size_bits;
        } else {
          const Level &parent = levels[depth];
          DecodeEntry link;
          // The operation exceeds decode_op_link by the sub-table's index bits; `bits` is how many
          // bits the parent consumes before the sub-table is indexed.
          link.operation = static_cast<std::uint8_t>(decode_op_link + size_bits);
          link.bits = static_cast<std::uint8_t>(parent.size_bits);
          link.link = chunk->entries;
          parent.table[(code >> parent.before) & ((1u << parent.size_bits) - 1)] = link;
        }
        ++depth;
        // `prefix` holds the code's low bits below this table; once the next code differs there,
        // the table is closed.
        levels[depth] = {chunk->entries, before, size_bits, code & ((1u << before) - 1)};
      }

      const Level &level = levels[depth];
      DecodeEntry entry;
      entry.bits = static_cast<std::uint8_t>(length - level.before);
      // After the real symbols come the padding codes from the Kraft check; all are of the longest
      // length, so they come last.
      if (next_symbol >= real_codes) {
        entry.operation = decode_op_invalid;
      } else {
        const unsigned symbol = sorted[next_symbol++];
        if (symbol < simple_count) {
          entry.operation = decode_op_literal;
          entry.value = static_cast<std::uint16_t>(symbol);
        } else if (base != nullptr && extra != nullptr) {
          entry.operation = extra[symbol - simple_count];
          entry.value = base[symbol - simple_count];
        } else {
          entry.operation = decode_op_invalid;
        }
      }
      // The entry repeats for every value of the table's higher index bits: a 1-bit code 0 in a
      // 3-bit table fills entries 0, 2, 4 and 6.
      const unsigned step = 1u << (length - level.before);
      for (unsigned index = code >> level.before; index < (1u << level.size_bits); index += step)
        level.table[index] = entry;

      // Next code of this length, counting in bit-reversed order.
      unsigned bit = 1u << (length - 1);
      // For length 3, reversed 011 has no bit 4 set, so setting it gives 111, the reversed form of
      // canonical 111 after 110.
      while (code & bit) {
        code ^= bit;
        bit >>= 1;
      }
      // Tables whose prefix no longer matches the new code are closed; the root, at depth 0, stays
      // open.
      code ^= bit;
      while (depth > 0 && (code & ((1u << levels[depth].before) - 1)) != levels[depth].prefix) --depth;
    }
  }

  out = std::move(built);
  return unused != 0 ? 1 : 0;
}

}  // namespace untorvik32

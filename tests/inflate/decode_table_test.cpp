// The two table builders (the linked tables of build_decode_table and
// inflate's packed tables) against canonical codes worked out here: every
// symbol decodes from its own code, unused codes are invalid, results agree.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "inflate_test_support.h"
#include "methods/decode_table.h"
#include "methods/inflate_tables.h"

namespace {

using untorvik32::build_decode_table;
using untorvik32::build_inflate_table;
using untorvik32::DecodeEntry;
using untorvik32::DecodeTable;

// Reverses the low `length` bits, turning a canonical code (most significant bit first) into the
// order deflate sends its bits, so that it can index a table. For example, code 0b110 of length 3
// becomes 0b011.
unsigned reversed(std::uint32_t code, unsigned length) {
  unsigned out = 0;
  for (unsigned i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
  return out;
}

// Keeps the lowest `count` bits. `count` must stay below 64 because the shift would be undefined
// at 64. A count of 0 gives 0.
std::uint64_t low(std::uint64_t bits, unsigned count) { return bits & ((std::uint64_t{1} << count) - 1); }

// Result expected from the code lengths alone. Inflate's builder takes a lone
// one-bit code as complete (`lone_bit_complete`); explode's trees never have one.
int expected_result(const std::vector<std::uint8_t> &lengths, bool lone_bit_complete) {
  // Each code of length l takes 2^-l of the code space. A sum of 1 means complete (0), above 1
  // means over-subscribed (2) and below 1 means incomplete (1). For example, lengths {1,2,2} give
  // 0.5+0.25+0.25 = 1, which is complete.
  double kraft = 0;
  unsigned longest = 0;
  for (auto l : lengths)
    if (l != 0) {
      kraft += 1.0 / static_cast<double>(1u << l);
      longest = std::max<unsigned>(longest, l);
    }
  // A set with no codes at all counts as success, which matches the empty-set test further down.
  if (longest == 0) return 0;
  if (kraft > 1.0) return 2;
  // With every length at 1, the sum can be below 1 only for a single one-bit code, because two
  // such codes already sum to 1. So this exception covers exactly that lone code.
  if (kraft < 1.0 && !(lone_bit_complete && longest == 1)) return 1;
  return 0;
}

// Random code lengths: a complete prefix code made by splitting leaves, then
// optionally made incomplete (a leaf dropped) or over-subscribed (a leaf added).
enum class SetKind { complete, incomplete, over_subscribed };

// Starts from one leaf at depth 0. Each split deepens a random leaf and adds a sibling at the same
// depth, which keeps the Kraft sum at exactly 1: {0} becomes {1,1}, and splitting the first gives
// {2,1,2}. A leaf already at max_length is passed over. If every leaf is there, the loop stops
// with fewer than `codes` leaves.
std::vector<std::uint8_t> random_lengths(std::mt19937 &rng, unsigned count, unsigned codes, unsigned max_length,
                                         SetKind kind) {
  std::vector<std::uint8_t> leaves = {0};
  while (leaves.size() < codes) {
    const std::size_t pick = rng() % leaves.size();
    if (leaves[pick] >= max_length) {
      bool any = false;
      for (auto l : leaves) any |= l < max_length;
      if (!any) break;
      continue;
    }
    const std::uint8_t deeper = static_cast<std::uint8_t>(leaves[pick] + 1);
    leaves[pick] = deeper;
    leaves.push_back(deeper);
  }
  // Dropping the first deepest leaf lowers the sum by 2^-depth, so the set becomes incomplete. A
  // single leaf is left alone.
  if (kind == SetKind::incomplete && leaves.size() > 1) {
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < leaves.size(); ++i)
      if (leaves[i] > leaves[deepest]) deepest = i;
    leaves.erase(leaves.begin() + static_cast<long>(deepest));
  }
  // A copy of a random leaf pushes the sum above 1, unless that leaf is the depth-0 root. The root
  // only occurs with one leaf, and it maps to an unused length.
  if (kind == SetKind::over_subscribed) leaves.push_back(leaves[rng() % leaves.size()]);
  // Leaves go to randomly chosen symbols. Leaves past `count` are dropped, so `kind` is only a
  // hint and expected_result judges the final lengths.
  std::vector<std::uint8_t> lengths(count, 0);
  std::vector<unsigned> symbols(count);
  for (unsigned i = 0; i < count; ++i) symbols[i] = i;
  std::shuffle(symbols.begin(), symbols.end(), rng);
  for (std::size_t i = 0; i < leaves.size() && i < count; ++i) lengths[symbols[i]] = leaves[i];
  return lengths;
}

// The result of a linked-table walk: its operation, its value and the total bits it consumed.
struct Decoded {
  unsigned operation;
  unsigned value;
  unsigned bits;
};

// Walks the linked tables with `bits` (stream order, least significant first).
Decoded walk_decode_table(const DecodeTable &table, unsigned width, std::uint64_t bits) {
  // The root is indexed by the low `width` bits. An operation above decode_op_link is either
  // invalid or a link. A link consumes its own `bits` and indexes the next table with operation
  // minus decode_op_link further bits. An invalid entry reports the bits used before it. Any
  // operation at or below decode_op_link ends the walk, and its bits are added.
  const DecodeEntry *entry = &table.root()[low(bits, width)];
  unsigned used = 0;
  while (entry->operation > untorvik32::decode_op_link) {
    if (entry->operation == untorvik32::decode_op_invalid) return {entry->operation, 0, used};
    used += entry->bits;
    bits >>= entry->bits;
    entry = &entry->link[low(bits, entry->operation - untorvik32::decode_op_link)];
  }
  return {entry->operation, entry->value, used + entry->bits};
}

// Walks inflate's packed table; the value is the entry's bits 16..31 and the
// bit count that of the code alone (extra bits not included).
struct Packed {
  // The final entry and its code length, read from bits 8..11.
  std::uint32_t entry;
  unsigned code_bits;
};

Packed walk_inflate_table(const std::vector<std::uint32_t> &table, unsigned root_bits,
                          const untorvik32::InflateTableFormat &format, std::uint64_t bits) {
  // Follows at most one link. In a link entry, the low byte is the number of root bits consumed,
  // bits 8..11 are the width of the sub-table index, and link_offset gives the start of the
  // sub-table.
  std::uint32_t entry = table[low(bits, root_bits)];
  unsigned used = 0;
  if ((entry & format.link) == format.link) {
    used += entry & 0xFF;
    bits >>= entry & 0xFF;
    entry = table[untorvik32::link_offset(entry) + low(bits, (entry >> 8) & 0xF)];
  }
  return {entry, used + ((entry >> 8) & 0xF)};
}

// `count` symbols are given at most `codes` leaves of at most `max_length` bits. `requested_width`
// is the in/out width passed to build_decode_table.
struct BuilderCase {
  const char *name;
  unsigned count;
  unsigned codes;
  unsigned max_length;
  unsigned root_bits;  // for inflate's packed table (not built past 15 bits)
  unsigned requested_width;
  const untorvik32::InflateTableFormat *format;  // for inflate's packed table
};

// Each case runs both builders over random sets from fixed seeds, so any failing round can be
// reproduced by its number.
class TableBuilders : public ::testing::TestWithParam<BuilderCase> {};

// Rounds cycle through complete, incomplete and over-subscribed sets. Results are compared with
// the Kraft sum, not decoded.
TEST_P(TableBuilders, ResultsAgreeWithTheKraftSum) {
  const auto &c = GetParam();
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    const auto kind = static_cast<SetKind>(round % 3);
    const auto lengths = random_lengths(rng, c.count, 1 + rng() % c.codes, c.max_length, kind);
    DecodeTable table;
    unsigned width = c.requested_width;
    // The third argument equals the symbol count, so every symbol is plain and needs no base or
    // extra table, which is why both are null.
    const int linked = build_decode_table(lengths.data(), c.count, c.count, nullptr, nullptr, table, width);
    // Sized for the largest packed table, so every case fits.
    std::vector<std::uint32_t> packed(untorvik32::litlen_table_capacity);
    std::vector<std::uint32_t> symbol_entries(c.count);
    // Each symbol entry carries its symbol in bits 16..31 and nothing below, so a walk recovers
    // the symbol as entry >> 16.
    for (unsigned s = 0; s < c.count; ++s) symbol_entries[s] = s << 16;
    EXPECT_EQ(linked, expected_result(lengths, false)) << "round " << round;
    // Skipped for the 16-bit case, which also leaves its null format unused.
    if (c.max_length > untorvik32::max_code_bits) continue;  // inflate's codes stop at 15 bits
    const int fast =
        build_inflate_table(lengths.data(), c.count, symbol_entries.data(), c.root_bits, *c.format, packed.data());
    EXPECT_EQ(fast, expected_result(lengths, true)) << "round " << round;
  }
}

// Only complete and incomplete sets are used, and at least two codes are requested, so both
// builders must succeed (0) or report incomplete (1). Over-subscribed sets are not decodable.
TEST_P(TableBuilders, EveryCodeDecodesToItsSymbolAndUnusedCodesAreInvalid) {
  const auto &c = GetParam();
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const auto kind = round % 2 == 0 ? SetKind::complete : SetKind::incomplete;
    const auto lengths = random_lengths(rng, c.count, 2 + rng() % c.codes, c.max_length, kind);
    DecodeTable table;
    unsigned width = c.requested_width;
    const int linked = build_decode_table(lengths.data(), c.count, c.count, nullptr, nullptr, table, width);
    ASSERT_LE(linked, 1);
    std::vector<std::uint32_t> packed(untorvik32::litlen_table_capacity);
    std::vector<std::uint32_t> symbol_entries(c.count);
    for (unsigned s = 0; s < c.count; ++s) symbol_entries[s] = s << 16;
    const bool packed_too = c.max_length <= untorvik32::max_code_bits;
    if (packed_too) {
      ASSERT_LE(
          build_inflate_table(lengths.data(), c.count, symbol_entries.data(), c.root_bits, *c.format, packed.data()),
          1);
    }
    // An empty set builds no root and leaves nothing to walk.
    if (table.root() == nullptr) continue;

    const auto codes = inflate_test::canonical_codes(lengths);
    unsigned longest = 0;
    std::vector<bool> used_codes;
    for (auto l : lengths) longest = std::max<unsigned>(longest, l);
    // Marks every pattern of the longest length, most significant bit first, that some code is a
    // prefix of.
    used_codes.assign(std::size_t{1} << longest, false);
    for (unsigned s = 0; s < c.count; ++s) {
      if (lengths[s] == 0) continue;
      // Random bits above the code check that a walk never reads past the code it decodes.
      const std::uint64_t noise = static_cast<std::uint64_t>(rng()) << lengths[s];
      const std::uint64_t bits = reversed(codes[s], lengths[s]) | noise;
      const Decoded d = walk_decode_table(table, width, bits);
      EXPECT_EQ(d.operation, untorvik32::decode_op_literal) << "symbol " << s;
      EXPECT_EQ(d.value, s);
      EXPECT_EQ(d.bits, lengths[s]) << "symbol " << s;
      if (packed_too) {
        const Packed p = walk_inflate_table(packed, c.root_bits, *c.format, bits);
        EXPECT_EQ(p.entry >> 16, s);
        EXPECT_EQ(p.code_bits, lengths[s]) << "symbol " << s;
      }
      // A code of length l covers 2^(longest-l) patterns. With longest 5, code 0b10 of length 2
      // marks 0b10000 to 0b10111.
      const unsigned shift = longest - lengths[s];
      for (unsigned k = 0; k < (1u << shift); ++k) used_codes[(codes[s] << shift) | k] = true;
    }
    // Each unmarked pattern must be invalid in both tables. It is fed in stream order and is as
    // long as the longest code, so a walk needs no further bits.
    for (std::uint32_t code = 0; code < used_codes.size(); ++code) {
      if (used_codes[code]) continue;
      const std::uint64_t bits = reversed(code, longest);
      EXPECT_EQ(walk_decode_table(table, width, bits).operation, untorvik32::decode_op_invalid);
      if (packed_too) {
        // In the packed table, an invalid code is the format's plain special entry.
        EXPECT_EQ(walk_inflate_table(packed, c.root_bits, *c.format, bits).entry, c.format->special);
      }
    }
  }
}

// SixteenBitCodes has a null format and a root of 0. Neither is read, because lengths above
// max_code_bits skip the packed builder.
INSTANTIATE_TEST_SUITE_P(Shapes, TableBuilders,
                         ::testing::Values(BuilderCase{"CodeLengths", 19, 19, 7, 7, 7, &untorvik32::code_length_format},
                                           BuilderCase{"Distances", 32, 32, 15, 8, 6, &untorvik32::distance_format},
                                           BuilderCase{"LiteralLengths", 288, 288, 15, untorvik32::litlen_root_bits, 9,
                                                       &untorvik32::litlen_format},
                                           BuilderCase{"NarrowRoot", 288, 60, 15, 10, 1, &untorvik32::litlen_format},
                                           BuilderCase{"FewLongCodes", 40, 6, 15, 8, 9, &untorvik32::distance_format},
                                           BuilderCase{"SixteenBitCodes", 256, 256, 16, 0, 8, nullptr}),
                         [](const auto &info) { return info.param.name; });

// Inflate's literal/length table with its real symbols, root index by root
// index against the canonical codes: literals carry their byte, lengths their
// base, the end code its flag, codes 286 and 287 are invalid, and longer codes
// lead to sub-tables.
TEST(InflateLiteralLengthTable, RootEntriesSayWhatTheCodesStandFor) {
  using untorvik32::litlen_root_bits;
  // Complete 288-symbol sets with 20 to 287 codes, so every root index is covered either by a code
  // or by a link.
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    const auto lengths = random_lengths(rng, 288, 20 + rng() % 268, untorvik32::max_code_bits, SetKind::complete);
    std::vector<std::uint32_t> table(untorvik32::litlen_table_capacity);
    ASSERT_EQ(build_inflate_table(lengths.data(), 288, untorvik32::litlen_symbol_entries.data(), litlen_root_bits,
                                  untorvik32::litlen_format, table.data()),
              0);
    const auto codes = inflate_test::canonical_codes(lengths);
    for (std::uint32_t index = 0; index < (1u << litlen_root_bits); ++index) {
      const std::uint32_t entry = table[index];
      int symbol = -1;
      // Looks for the one code of at most root length whose stream-order bits match the index.
      // Codes are prefix-free, so at most one matches.
      for (unsigned s = 0; s < 288 && symbol < 0; ++s)
        if (lengths[s] != 0 && lengths[s] <= litlen_root_bits && low(index, lengths[s]) == reversed(codes[s], lengths[s]))
          symbol = static_cast<int>(s);
      // No short code matches, so a longer code starts here and the entry must be a link.
      if (symbol < 0) {
        EXPECT_EQ(entry & untorvik32::litlen_format.link, untorvik32::litlen_format.link) << "index " << index;
      } else if (symbol < 256) {
        EXPECT_EQ(entry, untorvik32::entry_literal | (static_cast<std::uint32_t>(symbol) << 8) | lengths[symbol])
            << "index " << index;
      } else if (symbol == 256) {
        // The end code carries the special and end flags, with its code length both in bits 8..11
        // and in the low byte.
        EXPECT_EQ(entry, untorvik32::entry_special | untorvik32::entry_end | (lengths[256] << 8) | lengths[256]);
      } else if (symbol >= 286) {
        // Codes 286 and 287 take part in the code but never stand for a length, so they are plain
        // invalid entries.
        EXPECT_EQ(entry, untorvik32::entry_special) << "index " << index;
      } else {
        EXPECT_EQ(entry >> 16, untorvik32::litlen_symbol_entries[symbol] >> 16) << "index " << index;
        EXPECT_EQ((entry >> 8) & 0xF, lengths[symbol]);
        // The low byte is the code length plus the symbol entry's low byte. A 7-bit code whose
        // symbol entry has 2 there gives 9.
        EXPECT_EQ(entry & 0xFF, lengths[symbol] + (untorvik32::litlen_symbol_entries[symbol] & 0xFF));
      }
    }
  }
}

// All lengths are zero and no symbol is plain. The result is still 0, with no root and the width
// forced to 0.
TEST(BuildDecodeTable, EmptySetGivesNoTableAndWidthZero) {
  const std::vector<std::uint8_t> lengths(30, 0);
  DecodeTable table;
  unsigned width = 6;
  EXPECT_EQ(build_decode_table(lengths.data(), 30, 0, nullptr, nullptr, table, width), 0);
  EXPECT_EQ(table.root(), nullptr);
  EXPECT_EQ(width, 0u);
}

// The width ends equal to the only length present, whether the request was larger (9 becomes 3) or
// smaller (1 becomes 4).
TEST(BuildDecodeTable, WidthIsNarrowedToTheLengthsPresent) {
  std::vector<std::uint8_t> lengths(8, 3);  // eight codes of 3 bits
  DecodeTable table;
  unsigned width = 9;
  EXPECT_EQ(build_decode_table(lengths.data(), 8, 8, nullptr, nullptr, table, width), 0);
  EXPECT_EQ(width, 3u);
  lengths.assign(16, 4);
  width = 1;
  EXPECT_EQ(build_decode_table(lengths.data(), 16, 16, nullptr, nullptr, table, width), 0);
  EXPECT_EQ(width, 4u);
}

// Symbols at or past the plain count (2 here) take base[symbol-2] as their value and
// extra[symbol-2] as their operation: symbol 2 gives 100 and 3, symbol 3 gives 200 and 13.
TEST(BuildDecodeTable, BaseAndExtraTablesGiveValueAndOperation) {
  // Symbols 0..1 simple, 2..3 from the tables.
  const std::vector<std::uint8_t> lengths = {2, 2, 2, 2};
  const std::uint16_t base[] = {100, 200};
  const std::uint8_t extra[] = {3, 13};
  DecodeTable table;
  unsigned width = 7;
  ASSERT_EQ(build_decode_table(lengths.data(), 4, 2, base, extra, table, width), 0);
  const auto codes = inflate_test::canonical_codes(lengths);
  const Decoded third = walk_decode_table(table, width, reversed(codes[2], 2));
  EXPECT_EQ(third.operation, 3u);
  EXPECT_EQ(third.value, 100u);
  const Decoded fourth = walk_decode_table(table, width, reversed(codes[3], 2));
  EXPECT_EQ(fourth.operation, 13u);
  EXPECT_EQ(fourth.value, 200u);
}

// One code of one bit leaves half the code space unused: the other bit is an
// invalid code, and the set is incomplete.
TEST(BuildDecodeTable, ALoneOneBitCodeIsIncomplete) {
  // Symbol 1 gets canonical code 0. The requested width of 4 shrinks to 1, and the result is 1,
  // even though inflate's builder would return 0 for this set.
  const std::vector<std::uint8_t> lengths = {0, 1, 0, 0};
  DecodeTable table;
  unsigned width = 4;
  ASSERT_EQ(build_decode_table(lengths.data(), 4, 4, nullptr, nullptr, table, width), 1);
  ASSERT_NE(table.root(), nullptr);
  EXPECT_EQ(width, 1u);
  const Decoded zero = walk_decode_table(table, width, 0);
  EXPECT_EQ(zero.operation, untorvik32::decode_op_literal);
  EXPECT_EQ(zero.value, 1u);
  EXPECT_EQ(walk_decode_table(table, width, 1).operation, untorvik32::decode_op_invalid);
}

// A second free on an already empty table leaves it empty, so freeing twice is allowed.
TEST(BuildDecodeTable, FreeReleasesAndLeavesNoRoot) {
  const std::vector<std::uint8_t> lengths = {1, 2, 3, 3};
  DecodeTable table;
  unsigned width = 2;
  ASSERT_EQ(build_decode_table(lengths.data(), 4, 4, nullptr, nullptr, table, width), 0);
  ASSERT_NE(table.root(), nullptr);
  untorvik32::free_decode_table(table);
  EXPECT_EQ(table.root(), nullptr);
  untorvik32::free_decode_table(table);
  EXPECT_EQ(table.root(), nullptr);
}

}  // namespace

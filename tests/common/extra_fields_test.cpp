// Extra-field blocks: found, dropped and added by id, and a block that claims
// more bytes than the field holds is never read past its end.
#include "common/extra_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// One block: a little-endian 16-bit id, a little-endian 16-bit data length taken from data.size(),
// then the data bytes.
Bytes block(uint16_t id, const std::string &data) {
  Bytes out{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(data.size()),
            static_cast<uint8_t>(data.size() >> 8)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Copies block data into a string so it can be compared with a literal.
std::string text(std::span<const uint8_t> data) { return std::string(data.begin(), data.end()); }

TEST(ExtraFields, BlocksAreFoundByIdInOrder) {
  // Two blocks share id 0x0001, so the lookup below shows that the first one in field order is
  // returned.
  const Bytes extra = join({block(0x5455, "\x01time"), block(0x0001, "sizes64!"), block(0x0001, "second")});
  const auto blocks = common::extra_blocks(extra);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].id, 0x5455);
  EXPECT_EQ(text(blocks[1].data), "sizes64!");
  const auto zip64 = common::find_extra_block(extra, 0x0001);
  ASSERT_TRUE(zip64.has_value());
  EXPECT_EQ(text(*zip64), "sizes64!");
  EXPECT_FALSE(common::find_extra_block(extra, 0x9901).has_value());
  // A block with zero data length is still found, with an empty span, so "found but empty" is
  // distinct from "not found".
  const auto empty = join({block(0x000A, "")});
  ASSERT_TRUE(common::find_extra_block(empty, 0x000A).has_value());
  EXPECT_TRUE(common::find_extra_block(empty, 0x000A)->empty());
}

TEST(ExtraFields, ABlockRunningPastTheFieldEndsTheWalk) {
  Bytes extra = join({block(0x5455, "ok"), block(0x0001, "12345678")});
  extra.resize(extra.size() - 3);  // the second block claims 8 bytes, 5 remain
  EXPECT_EQ(common::extra_blocks(extra).size(), 1u);
  EXPECT_FALSE(common::find_extra_block(extra, 0x0001).has_value());
  // Fewer than four bytes left are padding, not a block.
  const Bytes padded = join({block(0x5455, "ok"), Bytes{0, 0, 0}});
  EXPECT_EQ(common::extra_blocks(padded).size(), 1u);
}

TEST(ExtraFields, DroppingABlockKeepsTheOthersAndTrailingBytes) {
  // Both 0x0001 blocks are dropped; the two trailing bytes, too few for a block header, are kept
  // as they stand.
  const Bytes extra = join({block(0x0001, "a"), block(0x5455, "bc"), block(0x0001, "d"), Bytes{9, 9}});
  EXPECT_EQ(common::without_extra_block(extra, 0x0001), join({block(0x5455, "bc"), Bytes{9, 9}}));
  // Removing an id that is not present returns the field unchanged.
  EXPECT_EQ(common::without_extra_block(extra, 0x7777), extra);
}

TEST(ExtraFields, AppendingRefusesWhatTheSixteenBitLengthCannotHold) {
  Bytes extra = block(0x5455, "x");
  const Bytes data{1, 2, 3};
  ASSERT_TRUE(common::append_extra_block(extra, 0x0001, data));
  EXPECT_EQ(extra, join({block(0x5455, "x"), block(0x0001, "\x01\x02\x03")}));
  // 0xFFFF - 6 bytes plus a 4-byte header and 3 data bytes make 0x10000, one more than a 16-bit
  // field length can hold, so the append is refused and the field left untouched; with one byte
  // fewer the result is exactly 0xFFFF.
  Bytes full(0xFFFF - 6, 0);
  EXPECT_FALSE(common::append_extra_block(full, 0x0001, data));
  EXPECT_EQ(full.size(), 0xFFFFu - 6);
  Bytes fits(0xFFFF - 7, 0);
  EXPECT_TRUE(common::append_extra_block(fits, 0x0001, data));
  EXPECT_EQ(fits.size(), 0xFFFFu);
}

}  // namespace

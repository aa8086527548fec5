// ZIP64 records against bytes laid out by hand: only the fields whose slots
// are saturated are read, in the format's order, and short records are
// refused rather than read past.
#include "common/zip64_records.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low size bytes of value, lowest first.
void put(Bytes &out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TEST(Zip64Records, BlockGivesOnlyTheSaturatedFieldsInOrder) {
  Bytes block;
  put(block, 0x140000000ull, 8);  // compressed size (the uncompressed one fit)
  put(block, 0x1FFFFFFFFull, 8);  // local header offset
  put(block, 7, 4);               // disk
  // Only 1234 lies below its all-ones mark, and it is the uncompressed size that comes out
  // unsaturated; the 16-bit disk slot is saturated by 0xFFFF.
  const common::Zip64Slots slots = common::saturated_slots(0xFFFFFFFFu, 1234, 0xFFFFFFFFu, 0xFFFF);
  EXPECT_FALSE(slots.uncompressed_size);
  // The saturated fields lie packed in order with no gap for the absent one: 8 bytes of compressed
  // size, 8 of offset, 4 of disk, 20 in all.
  const auto values = common::read_zip64_block(block, slots);
  ASSERT_TRUE(values.has_value());
  EXPECT_FALSE(values->uncompressed_size.has_value());
  EXPECT_EQ(values->compressed_size, 0x140000000ull);
  EXPECT_EQ(values->local_header_offset, 0x1FFFFFFFFull);
  EXPECT_EQ(values->disk_start, 7u);
  // Writing the values back must give the same 20 bytes.
  EXPECT_EQ(common::zip64_block_data(*values), block);
}

TEST(Zip64Records, BlockShorterThanItsSlotsIsRefused) {
  Bytes block;
  put(block, 5, 8);
  common::Zip64Slots both;
  both.uncompressed_size = both.compressed_size = true;
  // Eight bytes hold one 8-byte field but not two, so asking for both sizes is refused.
  EXPECT_FALSE(common::read_zip64_block(block, both).has_value());
  common::Zip64Slots one;
  one.uncompressed_size = true;
  const auto values = common::read_zip64_block(block, one);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->uncompressed_size, 5u);
  // 0xFFFFFFFE and 0xFFFE are one below saturation, so no slot is marked.
  EXPECT_FALSE(common::saturated_slots(0xFFFFFFFEu, 0, 0, 0xFFFE).any());
}

TEST(Zip64Records, EndRecordAndLocatorMatchTheirLayout) {
  Bytes end;
  put(end, 0x06064B50, 4);
  // 44 counts the record after its signature and this size field: 56 - 12.
  put(end, 44, 8);
  put(end, 0x031E, 2);
  put(end, 45, 2);
  put(end, 0, 4);
  put(end, 0, 4);
  put(end, 70000, 8);
  put(end, 70001, 8);
  put(end, 0x123456789ull, 8);
  put(end, 0x200000000ull, 8);
  // 4 + 8 + 2 + 2 + 4 + 4 + 8 × 4 = 56 bytes.
  ASSERT_EQ(end.size(), 56u);
  const auto record = common::parse_zip64_end_record(end);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->entries_this_disk, 70000u);
  EXPECT_EQ(record->total_entries, 70001u);
  EXPECT_EQ(record->central_size, 0x123456789ull);
  EXPECT_EQ(record->central_offset, 0x200000000ull);
  EXPECT_EQ(common::zip64_end_record_bytes(*record), end);
  // One byte short of 56 is refused rather than read past.
  EXPECT_FALSE(common::parse_zip64_end_record(std::span(end).first(55)).has_value());
  Bytes wrong = end;
  // Changing one signature byte must make the parse fail.
  wrong[2] = 7;
  EXPECT_FALSE(common::parse_zip64_end_record(wrong).has_value());

  Bytes locator;
  put(locator, 0x07064B50, 4);
  put(locator, 0, 4);
  put(locator, 0x300000000ull, 8);
  put(locator, 1, 4);
  const auto found = common::parse_zip64_locator(locator);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->end_record_offset, 0x300000000ull);
  EXPECT_EQ(found->total_disks, 1u);
  EXPECT_EQ(common::zip64_locator_bytes(*found), locator);
  // The locator is 4 + 4 + 8 + 4 = 20 bytes, so 19 is refused.
  EXPECT_FALSE(common::parse_zip64_locator(std::span(locator).first(19)).has_value());
}

}  // namespace

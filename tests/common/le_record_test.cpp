// Little-endian record fields: writer and reader agree, and a short record is
// reported instead of read past its end.
#include "common/le_record.h"

#include <gtest/gtest.h>

namespace {

TEST(LeRecord, WriterAndReaderRoundTrip) {
  std::vector<unsigned char> out;
  // Each writer call returns the writer so fields chain; 4 + 2 + 2 bytes plus the two text bytes
  // give 10.
  common::RecordWriter(out).u32(0x04034b50).u16(20).u16(0x0808).text("ab");
  ASSERT_EQ(out.size(), 10u);
  // Little-endian order puts the signature's low byte 0x50 first and its high byte 0x04 at index
  // 3.
  EXPECT_EQ(out[0], 0x50);
  EXPECT_EQ(out[3], 0x04);
  common::RecordReader in(out.data(), out.size());
  EXPECT_EQ(in.u32(), 0x04034b50u);
  EXPECT_EQ(in.u16(), 20);
  EXPECT_EQ(in.u16(), 0x0808);
  EXPECT_TRUE(in.ok());
  // Only the three numeric fields were read, so the position stops at 8, before the text.
  EXPECT_EQ(in.position(), 8u);
}

TEST(LeRecord, ShortRecordIsReportedNotOverread) {
  const unsigned char bytes[3] = {1, 2, 3};
  common::RecordReader in(bytes, sizeof bytes);
  EXPECT_EQ(in.u16(), 0x0201);
  // One byte is left for a 4-byte read, so it gives 0 and clears ok(); later reads also give 0 and
  // ok() stays false.
  EXPECT_EQ(in.u32(), 0u);
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.u16(), 0);
  EXPECT_FALSE(in.ok());
}

TEST(LeRecord, SixtyFourBitFieldsKeepBothHalves) {
  std::vector<unsigned char> out;
  common::RecordWriter(out).u64(0x0000000500000001ull).u64(0xFFFFFFFFFFFFFFFFull);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[0], 0x01);
  // The low 32-bit half is written first, so its 1 lands at byte 0 and the high half's 5 at byte
  // 4.
  EXPECT_EQ(out[4], 0x05);
  common::RecordReader in(out.data(), out.size());
  EXPECT_EQ(in.u64(), 0x0000000500000001ull);
  EXPECT_EQ(in.remaining(), 8u);
  EXPECT_EQ(in.u64(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.u64(), 0u);
  EXPECT_FALSE(in.ok());
}

}  // namespace

// DOS date-time fields and the two date texts of the messages.
#include "common/dos_date_time.h"

#include <gtest/gtest.h>

namespace {

TEST(DosDateTime, SplitsAndPacks) {
  uint32_t v = common::make_dos_date_time(2003, 3, 5, 14, 7, 36);
  auto d = common::split_dos_date_time(v);
  EXPECT_EQ(d.year, 2003u);
  EXPECT_EQ(d.month, 3u);
  EXPECT_EQ(d.day, 5u);
  EXPECT_EQ(d.hour, 14u);
  EXPECT_EQ(d.minute, 7u);
  EXPECT_EQ(d.second, 36u);
  // The date sits in the upper 16 bits: years since 1980 from bit 9, month in bits 5–8 and day in
  // bits 0–4, here 23<<9 | 3<<5 | 5.
  EXPECT_EQ(v >> 16, ((2003u - 1980u) << 9) | (3u << 5) | 5u);
}

TEST(DosDateTime, PromptTextPadsDayAndHour) {
  EXPECT_EQ(common::prompt_date_text(common::make_dos_date_time(2003, 3, 5, 14, 7, 36)), " 5 March 2003 14:07");
  EXPECT_EQ(common::prompt_date_text(common::make_dos_date_time(1999, 12, 31, 9, 5, 0)), "31 December 1999  9:05");
}

TEST(DosDateTime, PromptTextShowsBadMonthAsJanuary) {
  // Bits 21–24 hold the month, so ORing 13 into month 1 gives 13, outside 1–12.
  uint32_t v = common::make_dos_date_time(2000, 1, 2) | (13u << 21);
  EXPECT_EQ(common::prompt_date_text(v), " 2 January 2000  0:00");
}

TEST(DosDateTime, ListingTextShowsBadMonthAsJune) {
  EXPECT_EQ(common::listing_date_text(common::make_dos_date_time(2024, 1, 1, 0, 0, 58)),
            "2024-01-01|00:00:58");
  // Clearing bits 21–24 leaves month 0.
  uint32_t bad = (common::make_dos_date_time(2024, 1, 9, 23, 59, 2) & ~(0xFu << 21));
  EXPECT_EQ(common::listing_date_text(bad), "2024-06-09|23:59:02");
}

}  // namespace

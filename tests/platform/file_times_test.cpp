// Tests of the DOS date-time conversions (local time, rounding up to even
// seconds, clamping), of file modification times and of the tick count.
#include <gtest/gtest.h>

#include <ostream>
#include <stdlib.h>
#include <time.h>

#include "platform/file_times.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;

// Packs a DOS date-time by hand, independently of the code under test.
constexpr uint32_t dos(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  // Bits 25-31 hold the year after 1980, 21-24 the month, 16-20 the day, 11-15 the hour, 5-10 the
  // minute and 0-4 the second halved, so an odd second is cut down here; dos(1980, 1, 1, 0, 0, 0)
  // is (1 << 21) | (1 << 16) = 0x210000.
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | (second / 2);
}

// Central European time with its summer rule, written out so that no time
// zone database is needed.
constexpr const char *central_europe = "CET-1CEST,M3.5.0,M10.5.0/3";

// The minimum is the first moment DOS can hold, and the maximum is the last even second of 2107,
// the year 1980 + 127 that fills the seven year bits.
static_assert(dos(1980, 1, 1, 0, 0, 0) == platform::dos_date_time_minimum);
static_assert(dos(2107, 12, 31, 23, 59, 58) == platform::dos_date_time_maximum);

// One conversion: the TZ value, the time as seconds and nanoseconds since 1970 UTC, and the packed
// local value expected.
struct ToDosCase {
  const char *zone;
  int64_t seconds;
  int32_t nanoseconds;
  uint32_t expected;
};

std::ostream &operator<<(std::ostream &out, const ToDosCase &c) {
  return out << c.zone << ' ' << c.seconds << '.' << c.nanoseconds;
}

// Unsetting TZ after each case keeps a zone from leaking into the tests that follow.
class ToDos : public testing::TestWithParam<ToDosCase> {
 protected:
  void TearDown() override { unsetenv("TZ"); }
};

TEST_P(ToDos, ConvertsInLocalTime) {
  // TZ is set before the call, so the zone in each row decides the local time.
  setenv("TZ", GetParam().zone, 1);
  EXPECT_EQ(platform::to_dos_date_time(GetParam().seconds, GetParam().nanoseconds), GetParam().expected)
      << GetParam().seconds;
}

// 315532800 is 1980-01-01 00:00 UTC, and anything earlier clamps to the minimum. An odd second or
// any nonzero nanoseconds round up to the next even second: 315532802.999999999 becomes :04, and
// 1072915199 rounds across the year into 2004-01-01. 4354819198 is the last even second, and
// anything later clamps to the maximum. In central Europe 12:00 UTC shows as 14:00 in July and
// 13:00 in January, and the minimum is reached an hour earlier, at 315529200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDos,
    testing::Values(ToDosCase{"UTC", 315532800, 0, dos(1980, 1, 1, 0, 0, 0)},
                    ToDosCase{"UTC", 315532799, 0, platform::dos_date_time_minimum},
                    ToDosCase{"UTC", 0, 0, platform::dos_date_time_minimum},
                    ToDosCase{"UTC", -100000, 0, platform::dos_date_time_minimum},
                    ToDosCase{"UTC", 315532801, 0, dos(1980, 1, 1, 0, 0, 2)},
                    ToDosCase{"UTC", 315532800, 1, dos(1980, 1, 1, 0, 0, 2)},
                    ToDosCase{"UTC", 315532801, 500000000, dos(1980, 1, 1, 0, 0, 2)},
                    ToDosCase{"UTC", 315532802, 999999999, dos(1980, 1, 1, 0, 0, 4)},
                    ToDosCase{"UTC", 1000000000, 0, dos(2001, 9, 9, 1, 46, 40)},
                    ToDosCase{"UTC", 1072915199, 0, dos(2004, 1, 1, 0, 0, 0)},
                    ToDosCase{"UTC", 4354819198, 0, dos(2107, 12, 31, 23, 59, 58)},
                    ToDosCase{"UTC", 4354819199, 0, platform::dos_date_time_maximum},
                    ToDosCase{"UTC", 4354819200, 0, platform::dos_date_time_maximum},
                    ToDosCase{"UTC", 9000000000, 0, platform::dos_date_time_maximum},
                    ToDosCase{central_europe, 1057060800, 0, dos(2003, 7, 1, 14, 0, 0)},
                    ToDosCase{central_europe, 1042632000, 0, dos(2003, 1, 15, 13, 0, 0)},
                    ToDosCase{central_europe, 315529200, 0, dos(1980, 1, 1, 0, 0, 0)},
                    ToDosCase{central_europe, 315529199, 0, platform::dos_date_time_minimum},
                    ToDosCase{central_europe, 315532800, 0, dos(1980, 1, 1, 1, 0, 0)}));

// One conversion back: the TZ value, the packed local value, and the seconds since 1970 UTC
// expected.
struct FromDosCase {
  const char *zone;
  uint32_t dos_date_time;
  int64_t expected;
};

std::ostream &operator<<(std::ostream &out, const FromDosCase &c) {
  return out << c.zone << " 0x" << std::hex << c.dos_date_time << std::dec;
}

class FromDos : public testing::TestWithParam<FromDosCase> {
 protected:
  void TearDown() override { unsetenv("TZ"); }
};

TEST_P(FromDos, TakesTheValueAsLocalTime) {
  setenv("TZ", GetParam().zone, 1);
  // The packed value is read as a local time in the zone set just before.
  EXPECT_EQ(platform::from_dos_date_time(GetParam().dos_date_time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromDos,
    testing::Values(FromDosCase{"UTC", dos(1980, 1, 1, 0, 0, 0), 315532800},
                    FromDosCase{"UTC", dos(2001, 9, 9, 1, 46, 40), 1000000000},
                    FromDosCase{"UTC", dos(2107, 12, 31, 23, 59, 58), 4354819198},
                    FromDosCase{"UTC", dos(2003, 12, 31, 23, 59, 58), 1072915198},
                    // Month 13 carries into January of the next year.
                    FromDosCase{"UTC", dos(2003, 13, 1, 0, 0, 0), 1072915200},
                    FromDosCase{central_europe, dos(2003, 7, 1, 14, 0, 0), 1057060800},
                    FromDosCase{central_europe, dos(2003, 1, 15, 13, 0, 0), 1042632000}));

TEST(DosRoundTrip, EvenSecondsSurviveBothWays) {
  setenv("TZ", central_europe, 1);
  // The even step of 97 days and 3602 seconds keeps every value even while it wanders through the
  // times of day and through summer and winter time; the loop stays below the last even DOS
  // second.
  for (int64_t seconds = 315532800; seconds < 4354819198; seconds += 86400 * 97 + 3602) {
    int64_t even = seconds - (seconds % 2);
    // Only even seconds can survive the round trip, since an odd one rounds up on the way to DOS.
    ASSERT_EQ(platform::from_dos_date_time(platform::to_dos_date_time(even)), even) << even;
  }
  unsetenv("TZ");
}

using FileTimes = Sandbox;

TEST_F(FileTimes, ModificationTimeIsSetAndReadBack) {
  fs::path path = make_file("t.txt");
  // The name is given in another case than the host file t.txt.
  ASSERT_EQ(platform::set_modification_time("C:\\T.TXT", 1234567890), Status::ok);
  int64_t seconds = 0;
  int32_t nanoseconds = -1;
  ASSERT_EQ(platform::get_modification_time("C:\\t.txt", seconds, nanoseconds), Status::ok);
  EXPECT_EQ(seconds, 1234567890);
  // A time set in whole seconds reads back with no nanoseconds.
  EXPECT_EQ(nanoseconds, 0);
  // The host file clock shows the same second, so the time reached the host file.
  EXPECT_EQ(std::chrono::file_clock::to_sys(fs::last_write_time(path)),
            std::chrono::sys_seconds(std::chrono::seconds(1234567890)));
}

TEST_F(FileTimes, DosDateTimeOfAFileRoundTrips) {
  make_file("d.txt");
  const uint32_t value = dos(2003, 3, 5, 14, 7, 36);
  // Every field of this value is in range and its second is even, so it must come back unchanged.
  ASSERT_EQ(platform::set_dos_date_time("C:\\d.txt", value), Status::ok);
  uint32_t read = 0;
  ASSERT_EQ(platform::get_dos_date_time("C:\\d.txt", read), Status::ok);
  EXPECT_EQ(read, value);
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  ASSERT_EQ(platform::get_modification_time("C:\\d.txt", seconds, nanoseconds), Status::ok);
  EXPECT_EQ(seconds, 1046873256);  // 2003-03-05 14:07:36 UTC
}

TEST_F(FileTimes, MissingFilesHaveNoTimes) {
  uint32_t read = 77;
  // On failure the output argument keeps its earlier value, 77 here.
  EXPECT_EQ(platform::get_dos_date_time("C:\\none", read), Status::not_found);
  EXPECT_EQ(read, 77u);
  EXPECT_EQ(platform::set_dos_date_time("C:\\none", dos(2000, 1, 1, 0, 0, 0)), Status::not_found);
  // An unknown drive letter also gives not_found.
  EXPECT_EQ(platform::set_modification_time("Q:\\none", 0), Status::not_found);
}

// A constant tick source, used to show set_tick_count_source replacing the real clock.
uint32_t fixed_ticks() { return 4242; }

TEST(TickCount, MovesForwardAndCanBeInjected) {
  uint32_t first = platform::tick_count();
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  uint32_t elapsed = platform::tick_count() - first;  // unsigned: safe across the wrap
  // The 20 ms pause must show as at least 19 ticks, with one tick allowed for rounding; the upper
  // bound catches a clock that jumps.
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 60000u);
  platform::set_tick_count_source(&fixed_ticks);
  EXPECT_EQ(platform::tick_count(), 4242u);
  // Passing nullptr goes back to the real clock, which must carry on from the first reading.
  platform::set_tick_count_source(nullptr);
  EXPECT_LT(platform::tick_count() - first, 60000u);
}

}  // namespace
}  // namespace platform_test

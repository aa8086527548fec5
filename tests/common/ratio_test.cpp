// ratio_permille and the percentage rule: rounding, growth, the large-size
// branch and the 16-bit result.
#include "common/ratio.h"

#include <gtest/gtest.h>

namespace {

struct RatioCase {
  uint32_t compressed, uncompressed;
  int expected_permille;
  int expected_percent;  // percent_of(compressed, uncompressed)
};

class RatioTable : public ::testing::TestWithParam<RatioCase> {};

TEST_P(RatioTable, GivesSavingAndPercentage) {
  const auto &c = GetParam();
  EXPECT_EQ(common::ratio_permille(c.compressed, c.uncompressed), c.expected_permille);
  EXPECT_EQ(common::percent_of(c.compressed, c.uncompressed), c.expected_percent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatioTable,
    ::testing::Values(RatioCase{0, 0, 0, 100},            // empty original
                      RatioCase{50, 100, 500, 50},         // half
                      RatioCase{0, 100, 1000, 0},          // nothing left
                      RatioCase{100, 100, 0, 100},         // no saving
                      RatioCase{1, 3, 667, 34},            // rounds to nearest
                      RatioCase{2, 3, 333, 67},
                      RatioCase{150, 100, -500, 150},      // grew: negative saving
                      RatioCase{101, 100, -10, 101},
                      RatioCase{512, 1000, 488, 52},       // encrypted listing example (524 - 12)
                      RatioCase{1000000, 4000000, 750, 25},      // o / 1000 branch
                      RatioCase{4000000, 3000000, -333, 133},    // o / 1000 branch, grown
                      RatioCase{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 100},
                      RatioCase{1, 4000000000u, 1000, 0}));

TEST(Ratio, ProgressRunsFromZeroToHundred) {
  EXPECT_EQ(common::percent_of(0, 5000), 0);
  EXPECT_EQ(common::percent_of(2500, 5000), 50);
  EXPECT_EQ(common::percent_of(5000, 5000), 100);
}

}  // namespace

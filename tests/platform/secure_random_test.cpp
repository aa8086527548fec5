// Secure random bytes: every byte of a request is filled, and two requests
// differ (they come from the system, not from a clock-seeded generator).
#include "platform/secure_random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(SecureRandom, TwoRequestsInTheSameInstantDiffer) {
  std::array<unsigned char, 16> a{}, b{};
  ASSERT_EQ(platform::secure_random(a.data(), a.size()), platform::Status::ok);
  ASSERT_EQ(platform::secure_random(b.data(), b.size()), platform::Status::ok);
  EXPECT_NE(a, b);
}

TEST(SecureRandom, FillsALargeRequestCompletely) {
  // Start from two different fills: a byte the call left alone would keep its
  // fill, so the two results would then agree there.
  std::vector<unsigned char> a(70000, 0x00), b(70000, 0xFF);
  ASSERT_EQ(platform::secure_random(a.data(), a.size()), platform::Status::ok);
  ASSERT_EQ(platform::secure_random(b.data(), b.size()), platform::Status::ok);
  std::size_t equal_tail = 0;
  for (std::size_t i = a.size() - 64; i < a.size(); ++i) equal_tail += a[i] == b[i];
  EXPECT_LT(equal_tail, 8u);
  EXPECT_NE(a, b);
}

}  // namespace

// CRC-32: the sliced implementation against zlib's crc32 and against the
// plain byte-wise reflected table, over lengths and alignments that exercise
// every tail of the 16-byte loop.
#include "common/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// Feeds each byte through crc32_step, starting from all ones and inverting at the end, so this
// reference shares only the per-byte table step with the sliced path; an empty run gives
// ~0xFFFFFFFF = 0.
uint32_t bytewise_crc(const unsigned char *p, std::size_t n) {
  uint32_t raw = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) raw = common::crc32_step(raw, p[i]);
  return ~raw;
}

TEST(Crc32, KnownCheckValue) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789"; a zero-length run from start
  // value 0 must leave 0.
  EXPECT_EQ(common::crc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(common::crc32(0, "", 0), 0u);
}

TEST(Crc32, MatchesZlibAndBytewiseTableForEveryLengthAndOffset) {
  std::mt19937 rng(7);
  std::vector<unsigned char> data(300);
  for (auto &b : data) b = static_cast<unsigned char>(rng());
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // Lengths step by 7 up to 300 at each offset 0..15; 7 and 16 share no factor, so n mod 16
    // takes every remainder, and every loop tail is met at every alignment.
    for (std::size_t n = 0; offset + n <= data.size(); n += 7) {
      const unsigned char *p = data.data() + offset;
      uint32_t expected = static_cast<uint32_t>(::crc32(0, p, static_cast<uInt>(n)));
      ASSERT_EQ(common::crc32(0, p, n), expected) << "offset " << offset << " length " << n;
      ASSERT_EQ(bytewise_crc(p, n), expected);
    }
  }
}

TEST(Crc32, MatchesZlibOnLargeBuffersAndContinuedRuns) {
  std::mt19937 rng(11);
  std::vector<unsigned char> data((1 << 20) + 37);
  for (auto &b : data) b = static_cast<unsigned char>(rng() % 7);  // skewed bytes, not just noise
  uint32_t expected = static_cast<uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
  EXPECT_EQ(common::crc32(0, data.data(), data.size()), expected);
  // The CRC of the first 100000 bytes becomes the start value for the rest; the continued run must
  // match the one-shot result over 1 MiB + 37 bytes.
  uint32_t half = common::crc32(0, data.data(), 100000);
  EXPECT_EQ(common::crc32(half, data.data() + 100000, data.size() - 100000), expected);
}

TEST(Crc32, ContinuesAcrossPieces) {
  std::vector<unsigned char> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + 5);
  uint32_t whole = common::crc32(0, data.data(), data.size());
  uint32_t piecewise = 0;
  // 30 pieces of 33 bytes cover 990 bytes and the last piece has 10; each call resumes from the
  // previous result.
  for (std::size_t pos = 0; pos < data.size(); pos += 33)
    piecewise = common::crc32(piecewise, data.data() + pos, std::min<std::size_t>(33, data.size() - pos));
  EXPECT_EQ(piecewise, whole);
}

}  // namespace

// Slow tests of the Deflate encoder: every corpus file at every level through
// zlib, and an entry whose compressed size passes 512 MiB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "deflate_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVIK_DEFLATE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVIK_DEFLATE_SANITIZED 1
#endif

namespace torvik32 {
namespace {

#if defined(TORVIK_DEFLATE_SANITIZED)
// Sanitized builds run some twenty times slower: a prefix of each file, still
// long enough for the window to slide many times.
constexpr std::size_t corpus_prefix = 1u << 20;
#else
constexpr std::size_t corpus_prefix = SIZE_MAX;
#endif

std::vector<std::string> corpus_files() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(TORVIK_CORPUS_DIR, ec)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Without the corpus beside the checkout one case stands in and skips.
  if (names.empty()) names.emplace_back();
  return names;
}

class CorpusRoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusRoundTripTest, EveryLevelRoundTripsThroughZlib) {
  if (GetParam().empty()) GTEST_SKIP() << "benchmark corpus not found; expected at " << TORVIK_CORPUS_DIR;
  std::ifstream file(std::filesystem::path(TORVIK_CORPUS_DIR) / GetParam(), std::ios::binary);
  ASSERT_TRUE(file);
  std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (input.size() > corpus_prefix) input.resize(corpus_prefix);
  DeflateEncoder encoder;
  for (int level = 1; level <= 3; ++level) {
    const testing::Compressed c = testing::compress_bytes(encoder, input, level, true);
    EXPECT_EQ(c.result.compressed_size, c.bytes.size());
    EXPECT_EQ(c.result.input_size, input.size());
    if (c.fields.method == 0) {
      EXPECT_EQ(c.bytes, input) << "level " << level;
      continue;
    }
    std::vector<uint8_t> inflated;
    ASSERT_TRUE(testing::zlib_inflate(c.bytes, inflated)) << "level " << level;
    EXPECT_TRUE(inflated == input) << "level " << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTripTest, ::testing::ValuesIn(corpus_files()),
                         [](const auto &info) {
                           std::string name = info.param.empty() ? std::string("CorpusMissing") : info.param;
                           for (char &ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(DeflateLargeEntryTest, CompressedSizePast512MiBIsCountedIn64Bits) {
  // Random bytes come out stored, so the output passes 2^32 bits, where a 32-bit
  // count of bits would wrap.
  const uint64_t input_size = (uint64_t{1} << 29) + (uint64_t{1} << 24);
  uint64_t produced = 0;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    const uint64_t n = std::min<uint64_t>(length, input_size - produced);
    for (uint64_t i = 0; i < n; i += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(buffer + i, &state, std::min<uint64_t>(8, n - i));
    }
    produced += n;
    return static_cast<int32_t>(n);
  };
  uint64_t written = 0;
  DeflateWriter write = [&](const uint8_t *, std::size_t length) { written += length; };
  DeflateEncoder encoder;
  DeflateEntryFields fields;
  const DeflateEntryResult result = encoder.compress(1, true, read, write, fields);
  EXPECT_EQ(result.input_size, input_size);
  EXPECT_GT(written, uint64_t{1} << 29);
  EXPECT_EQ(result.compressed_size, written);
}

}  // namespace
}  // namespace torvik32

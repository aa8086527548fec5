// The encoder's literals, matches and block ends against a plain model of the
// match finder, over inputs that make the window slide, chains run long and
// blocks end early, at every level.
#include <gtest/gtest.h>

#include <string>

#include "deflate_stream_reader.h"
#include "deflate_test_support.h"
#include "reference_parse.h"

namespace torvik32 {
namespace {

struct ParseCase {
  const char *name;
  std::vector<uint8_t> (*make)();
};

std::vector<uint8_t> sparse_records() {
  // Mostly zeros with short fields: long chains on few hash values, early ends.
  std::vector<uint8_t> bytes(400000, 0);
  const std::vector<uint8_t> fields = testing::random_bytes(bytes.size() / 16, 21, 40);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] < 12) bytes[i * 16 + fields[i]] = static_cast<uint8_t>(fields[i] * 17);
  }
  return bytes;
}

std::vector<uint8_t> text_and_noise() {
  std::vector<uint8_t> bytes = testing::text_bytes(150000, 22);
  const std::vector<uint8_t> noise = testing::random_bytes(30000, 22);
  bytes.insert(bytes.end(), noise.begin(), noise.end());
  const std::vector<uint8_t> more = testing::text_bytes(150000, 23);
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

const ParseCase parse_cases[] = {
    {"Text", [] { return testing::text_bytes(300000, 20); }},
    {"SmallAlphabet", [] { return testing::random_bytes(100000, 24, 4); }},
    {"SparseRecords", sparse_records},
    {"TextAndNoise", text_and_noise},
    {"ShortText", [] { return testing::text_bytes(700, 25); }},
};

struct ParseParam {
  ParseCase input;
  int level;
};

std::vector<ParseParam> parse_params() {
  std::vector<ParseParam> params;
  for (const auto &input : parse_cases) {
    for (int level = 1; level <= 3; ++level) params.push_back({input, level});
  }
  return params;
}

class ReferenceParseTest : public ::testing::TestWithParam<ParseParam> {};

TEST_P(ReferenceParseTest, SymbolsAndBlockEndsAreThoseOfThePlainModel) {
  const std::vector<uint8_t> input = GetParam().input.make();
  const int level = GetParam().level;
  const testing::Compressed c = testing::compress_bytes(input, level, false);
  const testing::DecodedStream decoded = testing::decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.output, input);
  const auto expected = testing::reference_parse(input, level);
  ASSERT_EQ(decoded.blocks.size(), expected.size());
  for (std::size_t b = 0; b < expected.size(); ++b) {
    // A stored block keeps no symbols; the inputs here always shrink.
    ASSERT_NE(decoded.blocks[b].type, 0) << "block " << b;
    const auto &got = decoded.blocks[b].symbols;
    ASSERT_EQ(got.size(), expected[b].size()) << "block " << b;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].length, expected[b][i].length) << "block " << b << " symbol " << i;
      ASSERT_EQ(got[i].distance, expected[b][i].distance) << "block " << b << " symbol " << i;
      ASSERT_EQ(got[i].literal, expected[b][i].literal) << "block " << b << " symbol " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReferenceParseTest, ::testing::ValuesIn(parse_params()), [](const auto &info) {
  return std::string(info.param.input.name) + "Level" + std::to_string(info.param.level);
});

}  // namespace
}  // namespace torvik32

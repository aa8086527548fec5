// The method table extraction consults: each decoded method finds its own row
// and no other code has one, the version an entry may need follows its
// method's row, and a row decodes through the shared input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "decompression_codes.h"
#include "inflate_test_support.h"
#include "methods/inflate.h"
#include "methods/method_decoders.h"

namespace {

using inflate_test::Bytes;
using untorvik32::DecodeResult;
using untorvik32::find_method_decoder;
using untorvik32::MethodDecoder;

TEST(MethodDecoders, EachDecodedMethodFindsItsOwnRowAndNoOtherCodeHasOne) {
  std::vector<unsigned> found;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const MethodDecoder *row = find_method_decoder(static_cast<std::uint16_t>(code));
    if (row == nullptr) continue;
    EXPECT_EQ(row->method, code);
    EXPECT_NE(row->decode, nullptr) << "method " << code;
    found.push_back(code);
  }
  EXPECT_EQ(found, (std::vector<unsigned>{0, 1, 6, 8}));
}

// Version 2.0 is met for every method, so only the row of a method that needs
// more lets an entry ask for more; an unknown method with a later version is
// a later version, not an unknown method.
TEST(MethodDecoders, VersionMetIsTwoPointZeroUnlessTheMethodsRowNeedsMore) {
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const auto method = static_cast<std::uint16_t>(code);
    const std::uint8_t met = untorvik32::version_met_for(method);
    const MethodDecoder *row = find_method_decoder(method);
    if (row == nullptr) {
      EXPECT_EQ(met, 20) << "method " << code;
    } else {
      EXPECT_EQ(met, std::max<std::uint8_t>(20, row->version_needed)) << "method " << code;
    }
  }
}

struct RowCase {
  const char *name;
  std::uint16_t method;
  Bytes data;
  DecodeResult::End end;
  std::int16_t warning;
  Bytes decoded;  // what the sink receives when the data decodes
};

void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class MethodRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(MethodRow, DecodesThroughTheSharedInputAndOutput) {
  const RowCase &c = GetParam();
  const MethodDecoder *row = find_method_decoder(c.method);
  ASSERT_NE(row, nullptr);
  std::vector<std::uint8_t> window(untorvik32::inflate_window_size);
  untorvik32::FixedTableCache fixed_tables;
  inflate_test::VectorInput input(c.data, 1000);
  inflate_test::RecordingOutput output;
  untorvik32::EntryDecoding entry{input,
                                  output,
                                  window,
                                  fixed_tables,
                                  0,
                                  static_cast<std::uint32_t>(c.decoded.size()),
                                  static_cast<std::uint32_t>(c.data.size())};
  const DecodeResult result = row->decode(entry);
  EXPECT_EQ(result.end, c.end);
  EXPECT_EQ(result.warning, c.warning);
  if (c.end == DecodeResult::End::damaged) return;
  EXPECT_EQ(output.data, c.decoded);
  ASSERT_FALSE(output.totals.empty());
  EXPECT_EQ(output.totals.back(), c.decoded.size());
}

const Bytes text = inflate_test::random_bytes(70000, 3, 16);

INSTANTIATE_TEST_SUITE_P(
    Rows, MethodRow,
    ::testing::Values(RowCase{"Stored", 0, text, DecodeResult::End::decoded, 0, text},
                      RowCase{"Deflated", 8, inflate_test::zlib_deflate(text, 6), DecodeResult::End::decoded, 0, text},
                      // Last block of type 3, which no encoder writes.
                      RowCase{"DeflatedBlockTypeThree", 8, Bytes{0x07, 0x00}, DecodeResult::End::damaged,
                              untorvik32::warning_bad_deflate, {}}),
    [](const auto &info) { return info.param.name; });

}  // namespace

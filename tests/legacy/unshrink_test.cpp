// unshrink_entry on hand-built code streams with known answers (undefined
// codes, code-size increases, partial clears, damaged data) and on round trips
// through the test shrinker, fed in spans of several sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inflate_test_support.h"
#include "legacy_bit_writer.h"
#include "legacy_test_data.h"
#include "methods/legacy_methods.h"
#include "shrink_encoder.h"

namespace legacy_test {
namespace {

using inflate_test::RecordingOutput;
using inflate_test::VectorInput;

struct UnshrinkRun {
  std::int16_t result;
  Bytes data;
  std::vector<std::size_t> sizes;
  std::vector<std::uint64_t> totals;
  std::size_t consumed;
};

UnshrinkRun run_unshrink(const Bytes &stream, std::size_t span = 65536, std::size_t work_size = 65408) {
  std::vector<std::uint8_t> work(work_size);
  VectorInput input(stream, span);
  RecordingOutput output;
  const std::int16_t result = untorvik32::unshrink_entry(input, output, work);
  return {result, std::move(output.data), std::move(output.sizes), std::move(output.totals), input.consumed()};
}

// Codes written at the current code size, with the escapes spelled out.
class CodeStream {
 public:
  CodeStream &code(unsigned value) {
    out_.bits(value, size_);
    return *this;
  }
  CodeStream &text(const std::string &letters) {
    for (unsigned char c : letters) code(c);
    return *this;
  }
  CodeStream &size_up() {
    code(256).code(1);
    ++size_;
    return *this;
  }
  CodeStream &partial_clear() { return code(256).code(2); }
  Bytes finish() const { return out_.finish(); }

 private:
  LsbBitWriter out_;
  unsigned size_ = 9;
};

std::string as_text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

struct KnownCase {
  const char *name;
  Bytes stream;
  std::string expected;
};

class UnshrinkKnownAnswer : public testing::TestWithParam<KnownCase> {};

TEST_P(UnshrinkKnownAnswer, DecodesToTheExpectedBytes) {
  const UnshrinkRun run = run_unshrink(GetParam().stream);
  EXPECT_EQ(run.result, untorvik32::unshrink_ok);
  EXPECT_EQ(as_text(run.data), GetParam().expected);
  EXPECT_EQ(run.consumed, GetParam().stream.size());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, UnshrinkKnownAnswer,
    testing::Values(
        KnownCase{"Empty", {}, ""},
        KnownCase{"Literals", CodeStream().text("abc").finish(), "abc"},
        // The first string code joins the first two strings: "ab".
        KnownCase{"DefinedString", CodeStream().text("ab").code(257).finish(), "abab"},
        // 257 arrives before it is defined: the previous string plus its own first character.
        KnownCase{"UndefinedCode", CodeStream().text("a").code(257).finish(), "aaa"},
        KnownCase{"UndefinedLongerCode", CodeStream().text("ab").code(257).code(259).finish(), "abababa"},
        // Four increases reach 13-bit codes; the string codes keep their meaning.
        KnownCase{"ThirteenBitCodes",
                  CodeStream().text("a").size_up().size_up().size_up().size_up().text("b").code(257).finish(),
                  "abab"},
        // 257 "ab", 258 "ba", 259 "abc"; the clear keeps 257 (prefix of 259) and
        // frees 258 and 259. The next string, "ca", takes 258; 259 then arrives
        // undefined ("ab" + "a"), and 258 reads as its new string.
        KnownCase{"PartialClear",
                  CodeStream().text("ab").code(257).text("c").partial_clear().code(257).code(259).code(258).finish(),
                  "ababcababaca"},
        // Escape sub-codes other than 1 and 2 do nothing.
        KnownCase{"OtherSubCode", CodeStream().text("a").code(256).code(7).text("b").finish(), "ab"},
        // A single byte gives a code short of one bit: the missing bit reads as 0.
        KnownCase{"ShortLastCode", Bytes{'a'}, "a"}),
    [](const testing::TestParamInfo<KnownCase> &info) { return std::string(info.param.name); });

TEST(Unshrink, CodeSizePastThirteenBitsStopsAsDamagedAfterHandingOutWhatWasDecoded) {
  const Bytes stream =
      CodeStream().text("a").size_up().size_up().size_up().size_up().size_up().text("bcd").finish();
  const UnshrinkRun run = run_unshrink(stream);
  EXPECT_EQ(run.result, untorvik32::unshrink_bad_data);
  EXPECT_EQ(as_text(run.data), "a");
}

TEST(Unshrink, StringLoopingThroughAFreedCodeStopsAtTheStackLimit) {
  // 257 "ab" and 258 "ba" are both freed; 257 then arrives while the previous
  // code is 257 itself, so the undefined-code rule would repeat forever.
  const Bytes stream = CodeStream().text("ab").code(257).partial_clear().code(257).text("zz").finish();
  const UnshrinkRun run = run_unshrink(stream);
  EXPECT_EQ(run.result, untorvik32::unshrink_bad_data);
  EXPECT_EQ(as_text(run.data), "abab");
}

TEST(Unshrink, PrefixAboveTheClearedRangeStaysFreeAfterAPartialClear) {
  // 300 arrives undefined ("b" + "b"); then 259 is created with the prefix
  // 300, which is above every code in use. The clear frees 257 to 259 and must
  // leave 300 free: marked as in use it would name a prefix outside the table.
  const Bytes stream = CodeStream().text("ab").code(300).text("c").partial_clear().code(300).finish();
  const UnshrinkRun run = run_unshrink(stream);
  EXPECT_EQ(run.result, untorvik32::unshrink_ok);
  // 300 is still undefined after the clear: "c" + "c".
  EXPECT_EQ(as_text(run.data), "abbbccc");
}

TEST(Unshrink, TruncatedDataEndsTheEntryWithThePrefixDecodedSoFar) {
  const Bytes original = text_like(20000, 7);
  Bytes stream = shrink(original).data;
  stream.resize(stream.size() / 2);
  const UnshrinkRun run = run_unshrink(stream);
  EXPECT_EQ(run.result, untorvik32::unshrink_ok);
  ASSERT_LT(run.data.size(), original.size());
  ASSERT_GT(run.data.size(), original.size() / 4);
  // Only the last, partly read code may differ.
  const std::size_t check = run.data.size() - 64;
  EXPECT_TRUE(std::equal(run.data.begin(), run.data.begin() + static_cast<long>(check), original.begin()));
}

TEST(Unshrink, HandsOutFullBuffersOf65408BytesThenTheRest) {
  const Bytes original = runs(200000, 3);
  for (std::size_t work_size : {std::size_t{65408}, std::size_t{100}}) {
    const UnshrinkRun run = run_unshrink(shrink(original).data, 65536, work_size);
    ASSERT_EQ(run.data, original);
    EXPECT_EQ(run.sizes, (std::vector<std::size_t>{65408, 65408, 65408, 200000 - 3 * 65408}));
    EXPECT_EQ(run.totals, (std::vector<std::uint64_t>{65408, 130816, 196224, 200000}));
  }
}

TEST(Unshrink, EmptyDataHandsOutOneEmptyPiece) {
  const UnshrinkRun run = run_unshrink({});
  EXPECT_EQ(run.sizes, std::vector<std::size_t>{0});
  EXPECT_EQ(run.totals, std::vector<std::uint64_t>{0});
}

struct RoundTripCase {
  const char *name;
  Bytes data;
  ShrinkOptions options;
  unsigned size_ups;             // at least
  unsigned partial_clears;       // at least
};

class UnshrinkRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(UnshrinkRoundTrip, ShrunkDataComesBackInAnySpans) {
  const RoundTripCase &c = GetParam();
  const Shrunk shrunk = shrink(c.data, c.options);
  EXPECT_GE(shrunk.size_ups, c.size_ups);
  EXPECT_GE(shrunk.partial_clears, c.partial_clears);
  for (std::size_t span : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
    const UnshrinkRun run = run_unshrink(shrunk.data, span);
    EXPECT_EQ(run.result, untorvik32::unshrink_ok) << "span " << span;
    EXPECT_EQ(run.data, c.data) << "span " << span;
    EXPECT_EQ(run.consumed, shrunk.data.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Data, UnshrinkRoundTrip,
    testing::Values(RoundTripCase{"OneByte", bytes_of("x"), {}, 0, 0},
                    RoundTripCase{"ShortText", bytes_of("a shrunk entry of the early nineties"), {}, 0, 0},
                    // Enough codes to fill the table: all increases, then clears.
                    RoundTripCase{"LongText", text_like(300000, 1), {}, 4, 2},
                    RoundTripCase{"Random", random_bytes(60000, 2), {}, 4, 1},
                    RoundTripCase{"Runs", runs(150000, 4), {}, 2, 0},
                    RoundTripCase{"FrequentClears", text_like(60000, 5), {true, 300}, 1, 20},
                    // Codes above the next free code outlive the clears and are reused as they stand.
                    RoundTripCase{"ClearsWithCodesAbove", text_like(200000, 8), {true, 250, true}, 1, 100},
                    RoundTripCase{"FullTableWithoutClears", text_like(200000, 6), {false, 0}, 4, 0}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace legacy_test

// How inflate hands its output out and uses what the run gives it: 32 KiB
// pieces and running totals, pieces out before a failure, input given back,
// a window reused across entries, the fixed-table cache, a sink that throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "inflate_test_support.h"

namespace {

using inflate_test::BitWriter;
using inflate_test::Bytes;
using inflate_test::random_bytes;
using inflate_test::RecordingOutput;
using inflate_test::run_inflate;
using inflate_test::VectorInput;
using inflate_test::zlib_deflate;
using untorvik32::FixedTableCache;
using untorvik32::inflate_entry;
using untorvik32::inflate_window_size;

// An input size and the sizes of the pieces expected from it, in order.
struct PieceCase {
  std::size_t size;
  std::vector<std::size_t> pieces;
};

class InflatePieces : public ::testing::TestWithParam<PieceCase> {};

// Output leaves in 32768-byte pieces. A final piece holds the rest, and that piece is empty when
// the size is a multiple of 32768 or zero: 100000 = 3·32768 + 1696. Each piece's running total
// must equal the sum of the pieces so far.
TEST_P(InflatePieces, HandsOutWholeWindowsThenTheRest) {
  const Bytes original = random_bytes(GetParam().size, 21, 8);
  for (int level : {0, 6}) {
    const auto run = run_inflate(zlib_deflate(original, level));
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.sizes, GetParam().pieces) << "level " << level;
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
      total += static_cast<std::uint32_t>(run.sizes[i]);
      EXPECT_EQ(run.totals[i], total) << "piece " << i;
    }
    EXPECT_TRUE(run.data == original);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, InflatePieces,
                         ::testing::Values(PieceCase{0, {0}}, PieceCase{1, {1}}, PieceCase{32767, {32767}},
                                           PieceCase{32768, {32768, 0}}, PieceCase{32769, {32768, 1}},
                                           PieceCase{100000, {32768, 32768, 32768, 1696}},
                                           PieceCase{7 * 32768, {32768, 32768, 32768, 32768, 32768, 32768, 32768, 0}}));

// A stored block of `stored` bytes, then a fixed block with `literals` and then
// a length code that does not exist.
Bytes stored_then_bad_code(std::size_t stored, const std::string &literals, std::size_t padding) {
  // A non-final stored block (header, alignment, LEN and its one's complement NLEN) holds `stored`
  // bytes, which must fit in 16 bits. Then comes a final fixed block. Symbol 286 is never valid in
  // deflate, so decoding stops with result 1. `padding` adds trailing input after the bad code.
  BitWriter w;
  w.bits(0, 1).bits(0, 2).align().bits(static_cast<std::uint32_t>(stored), 16).bits(static_cast<std::uint32_t>(~stored & 0xFFFF), 16);
  const Bytes data = random_bytes(stored, 5);
  for (auto b : data) w.byte(b);
  w.bits(1, 1).bits(1, 2);
  for (char c : literals) w.fixed_symbol(static_cast<unsigned char>(c));
  w.fixed_symbol(286);
  for (std::size_t i = 0; i < padding; ++i) w.byte(0);
  return w.finish();
}

// `span` is the input read size. `pieces` are the hand-outs expected before the failure.
struct FailureCase {
  std::string name;
  std::size_t stored;
  std::string literals;
  std::size_t padding;
  std::size_t span;
  std::vector<std::size_t> pieces;
};

class InflateFailurePieces : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InflateFailurePieces, PiecesFilledBeforeTheFailureAreOut) {
  const auto &c = GetParam();
  const auto run = run_inflate(stored_then_bad_code(c.stored, c.literals, c.padding), c.span);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.sizes, c.pieces);
  const Bytes expected = random_bytes(c.stored, 5);
  // Bytes handed out must be a prefix of the stored data followed by the literals.
  ASSERT_LE(run.data.size(), expected.size() + c.literals.size());
  const std::size_t stored_part = std::min(run.data.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + static_cast<long>(stored_part), run.data.begin()));
  for (std::size_t i = stored_part; i < run.data.size(); ++i)
    EXPECT_EQ(run.data[i], static_cast<std::uint8_t>(c.literals[i - stored_part]));
}

// 1002 bytes and 32766 + 1 bytes never fill a piece. 40000 stored bytes and 32767 + 1 fill exactly
// one. The two LiteralFills cases differ only in padding and span: with no padding and one byte
// per read, no spare input is buffered.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateFailurePieces,
    ::testing::Values(FailureCase{"NothingFilled", 1000, "ab", 32, 65536, {}},
                      FailureCase{"StoredFillsOnePiece", 40000, "", 32, 65536, {32768}},
                      FailureCase{"LiteralFillsPieceWideLoop", 32767, "z", 32, 65536, {32768}},
                      FailureCase{"LiteralFillsPieceCarefulLoop", 32767, "z", 0, 1, {32768}},
                      FailureCase{"TwoLiteralsOneShortWideLoop", 32766, "zy", 32, 65536, {32768}},
                      FailureCase{"OneShortOfAPiece", 32766, "z", 32, 65536, {}}),
    [](const auto &info) { return info.param.name; });

// 100 trailing bytes follow the stream. For one-byte, 64-byte and whole-stream reads, inflate must
// end having consumed exactly the deflate data, returning what it read ahead in a single
// give-back.
TEST(InflateInput, GivesBackBytesAfterTheLastBlock) {
  const Bytes original = random_bytes(50000, 8, 32);
  Bytes stream = zlib_deflate(original, 6);
  const std::size_t size = stream.size();
  stream.insert(stream.end(), 100, 0x5A);
  for (std::size_t span : {std::size_t{1}, std::size_t{64}, std::size_t{1 << 20}}) {
    std::vector<std::uint8_t> window(inflate_window_size);
    FixedTableCache cache;
    VectorInput input(stream, span);
    RecordingOutput output;
    ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
    EXPECT_EQ(input.consumed(), size) << "span " << span;
    EXPECT_EQ(input.give_backs(), 1);
  }
}

// A stream cut by one byte fails. All input is taken, and the give-back still happens once.
TEST(InflateInput, TakesNothingAfterTheDataHasEnded) {
  const Bytes stream = zlib_deflate(random_bytes(1000, 8), 6);
  const Bytes cut(stream.begin(), stream.end() - 1);
  std::vector<std::uint8_t> window(inflate_window_size);
  FixedTableCache cache;
  VectorInput input(cut, 7);
  RecordingOutput output;
  EXPECT_EQ(inflate_entry(input, output, window, cache), 1);
  EXPECT_EQ(input.remaining(), 0u);
  EXPECT_EQ(input.give_backs(), 1);
}

// The same window buffer serves both entries, but a match must not reach into the first entry's
// output.
TEST(InflateWindow, EarlierEntryBytesAreNotHistory) {
  std::vector<std::uint8_t> window(inflate_window_size);
  FixedTableCache cache;
  const Bytes first = zlib_deflate(Bytes(5000, 'k'), 6);
  {
    VectorInput input(first);
    RecordingOutput output;
    ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
  }
  // Second entry: 'k' then a match of 3 at distance 2, which only the first
  // entry's bytes could satisfy.
  BitWriter w;
  // Length code 257 is a length of 3. Distance code 1 is a distance of 2, which reaches one byte
  // before the entry starts.
  w.bits(1, 1).bits(1, 2).fixed_symbol('k').fixed_symbol(257).code(1, 5).fixed_symbol(256);
  const Bytes second = w.finish();
  VectorInput input(second);
  RecordingOutput output;
  EXPECT_EQ(inflate_entry(input, output, window, cache), 1);
  // The lone 'k' never fills a piece, so a failed entry hands out nothing.
  EXPECT_TRUE(output.data.empty());
}

// The buffer is smaller than inflate_window_size. Level 9 on 200000 bytes still decodes correctly.
TEST(InflateWindow, ShortWindowIsReplacedForTheEntry) {
  const Bytes original = random_bytes(200000, 12, 6);
  const Bytes stream = zlib_deflate(original, 9);
  std::vector<std::uint8_t> window(32768);
  FixedTableCache cache;
  VectorInput input(stream);
  RecordingOutput output;
  ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
  EXPECT_TRUE(output.data == original);
}

// The first fixed-code entry builds the tables, and later entries reuse the same object. Releasing
// clears the cache, a second release is harmless, and the next entry builds the tables again.
TEST(InflateFixedTables, AreBuiltOnceAndReleasedOnRequest) {
  FixedTableCache cache;
  std::vector<std::uint8_t> window(inflate_window_size);
  const Bytes original(3000, 'f');
  const Bytes stream = zlib_deflate(original, 6, Z_FIXED);
  EXPECT_EQ(cache.tables, nullptr);
  for (int entry = 0; entry < 2; ++entry) {
    VectorInput input(stream);
    RecordingOutput output;
    ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
    EXPECT_TRUE(output.data == original);
    ASSERT_NE(cache.tables, nullptr);
  }
  const auto *built = cache.tables.get();
  {
    VectorInput input(stream);
    RecordingOutput output;
    ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
    EXPECT_EQ(cache.tables.get(), built);
  }
  untorvik32::release_fixed_tables(cache);
  EXPECT_EQ(cache.tables, nullptr);
  untorvik32::release_fixed_tables(cache);
  VectorInput input(stream);
  RecordingOutput output;
  ASSERT_EQ(inflate_entry(input, output, window, cache), 0);
  EXPECT_TRUE(output.data == original);
}

// The second hand-out throws. 100000 bytes give several pieces, so that hand-out is sure to
// happen.
class ThrowingOutput : public untorvik32::DecoderOutput {
 public:
  void hand_out(std::span<const std::uint8_t>, std::uint64_t) override {
    if (++calls == 2) throw std::runtime_error("write failed");
  }
  int calls = 0;
};

TEST(InflateOutputSink, ExceptionFromAHandOutLeavesInflate) {
  const Bytes stream = zlib_deflate(random_bytes(100000, 4, 10), 6);
  std::vector<std::uint8_t> window(16);  // also exercises the entry's own window
  FixedTableCache cache;
  VectorInput input(stream);
  ThrowingOutput output;
  EXPECT_THROW(inflate_entry(input, output, window, cache), std::runtime_error);
  // No further hand-out follows the throw: the exception leaves inflate_entry straight away.
  EXPECT_EQ(output.calls, 2);
}

}  // namespace

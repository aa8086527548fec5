// Tests of the Huffman block coder and bit output: the block type choice, code
// length limits, the forced distance codes, text detection and byte alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "bit_writer.h"
#include "block_coder.h"
#include "deflate_stream_reader.h"
#include "deflate_test_support.h"
#include "text_detection.h"

namespace torvik32 {
namespace {

using testing::decode_deflate;
using testing::DecodedStream;

class BlockCoderTest : public ::testing::Test {
 protected:
  void start(bool output_is_seekable) {
    out_.clear();
    calls_ = 0;
    method_ = 8;
    attributes_ = 2;
    coder_->init_block_coder(&attributes_, &method_, output_is_seekable, &write_);
  }
  // Tallies every byte as a literal, then codes the block as the last one.
  uint64_t code_literals(const std::vector<uint8_t> &bytes, bool data_present) {
    // Positions are numbered from 1 upward, one per byte, so they keep rising for as long as one
    // coder is used without a new start.
    for (std::size_t i = 0; i < bytes.size(); ++i) coder_->tally_literal(bytes[i], static_cast<uint32_t>(i + 1), 0);
    // With data_present false the coder gets no pointer to the bytes and so has nothing to copy
    // out raw; the value it returns is compared with out_.size() in the tests.
    return coder_->emit_block(data_present ? bytes.data() : nullptr, bytes.size(), true);
  }

  std::unique_ptr<BlockCoder> coder_ = std::make_unique<BlockCoder>();
  std::vector<uint8_t> out_;
  std::size_t calls_ = 0;
  // Appends every chunk the coder hands over and counts the calls; the coder receives this
  // member's address in start, so out_ grows across all blocks of one entry.
  DeflateWriter write_ = [this](const uint8_t *bytes, std::size_t length) {
    out_.insert(out_.end(), bytes, bytes + length);
    ++calls_;
  };
  uint16_t method_ = 8;
  uint16_t attributes_ = 2;
};

TEST_F(BlockCoderTest, FixedCodesAreChosenWhenBothSizesTie) {
  // Prefixes of one skewed literal stream: the fixed size grows faster than the
  // dynamic one, so somewhere the two meet.
  const std::vector<uint8_t> stream = testing::random_bytes(1200, 11, 24);
  int ties = 0;
  // Each prefix length from 1 to 1200 is coded on a fresh start as a single final block; the
  // written size must then equal whichever of the two estimates the coder chose, not merely be
  // close to it.
  for (std::size_t n = 1; n <= stream.size(); ++n) {
    start(false);
    const std::vector<uint8_t> prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
    const uint64_t size = code_literals(prefix, false);
    const auto sizes = coder_->last_block_sizes();
    const DecodedStream decoded = decode_deflate(out_);
    ASSERT_TRUE(decoded.ok) << decoded.error << " at " << n;
    ASSERT_EQ(decoded.blocks.size(), 1u);
    ASSERT_EQ(decoded.output, prefix);
    ASSERT_EQ(size, out_.size());
    // The <= makes an exact tie go to fixed codes (type 1); ties counts the prefixes where both
    // estimates were equal, and the test needs at least one such prefix.
    if (sizes.fixed_bytes <= sizes.dynamic_bytes) {
      ASSERT_EQ(decoded.blocks[0].type, 1) << "at " << n;
      ASSERT_EQ(out_.size(), sizes.fixed_bytes);
      if (sizes.fixed_bytes == sizes.dynamic_bytes) ++ties;
    } else {
      ASSERT_EQ(decoded.blocks[0].type, 2) << "at " << n;
      ASSERT_EQ(out_.size(), sizes.dynamic_bytes);
    }
  }
  EXPECT_GT(ties, 0);
}

TEST_F(BlockCoderTest, CodeLengthsOfSkewedFrequenciesAreCappedAtFifteen) {
  // Fibonacci frequencies (with the end-of-block code's 1 in front) make each
  // new inner node one of the two smallest: a Huffman tree 20 levels deep.
  std::vector<uint8_t> literals;
  // a and b run 1, 2, 3, 5, 8 and so on, so the twenty symbols appear 28,655 times in all, which
  // the next check keeps below max_symbols so that everything lands in one block.
  uint32_t a = 1, b = 2;
  for (int symbol = 0; symbol < 20; ++symbol) {
    literals.insert(literals.end(), a, static_cast<uint8_t>('A' + symbol));
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  ASSERT_LT(literals.size(), BlockCoder::max_symbols);
  // Interleave, so that the order of the stream is not the order of the counts.
  std::vector<uint8_t> mixed(literals.size());
  // 7919 shares no factor with 28,655 (5 × 11 × 521), so i × 7919 modulo the size reaches each
  // slot exactly once and mixed is a permutation of literals.
  for (std::size_t i = 0; i < literals.size(); ++i) mixed[(i * 7919) % literals.size()] = literals[i];
  start(false);
  code_literals(mixed, false);
  const DecodedStream decoded = decode_deflate(out_);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.blocks.size(), 1u);
  ASSERT_EQ(decoded.blocks[0].type, 2);
  const auto &lengths = decoded.blocks[0].literal_lengths;
  // An unlimited tree would give codes 20 bits long here; the longest must be exactly 15 and the
  // lengths must still form a complete code, so the coder rebalanced the tree rather than clipping
  // it.
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 15);
  EXPECT_TRUE(testing::lengths_are_complete(lengths));
  EXPECT_EQ(out_.size(), coder_->last_block_sizes().dynamic_bytes);
  EXPECT_EQ(decoded.output, mixed);
  std::vector<uint8_t> inflated;
  // zlib acts as a second, independent decoder of the length-limited codes.
  ASSERT_TRUE(testing::zlib_inflate(out_, inflated));
  EXPECT_EQ(inflated, mixed);
}

TEST_F(BlockCoderTest, EqualFrequenciesJoinTheShallowerSubtreesFirst) {
  // End-of-block (1) and 'a' (29) join into a node of 30, level with 'b' and 'c'.
  // Taking the two leaves first gives four codes of length 2; taking the node
  // first would give lengths 1, 2, 3 and 3 at the same cost.
  std::vector<uint8_t> literals;
  // Skipping 'a' when i is 0 gives 'a' 29 occurrences and 'b' and 'c' 30 each, with the
  // end-of-block symbol counted once.
  for (int i = 0; i < 30; ++i) {
    if (i > 0) literals.push_back('a');
    literals.push_back('b');
    literals.push_back('c');
  }
  start(false);
  code_literals(literals, false);
  const DecodedStream decoded = decode_deflate(out_);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.blocks.size(), 1u);
  ASSERT_EQ(decoded.blocks[0].type, 2);
  const auto &lengths = decoded.blocks[0].literal_lengths;
  // All four codes must be two bits long, including end-of-block at index 256.
  EXPECT_EQ(lengths['a'], 2);
  EXPECT_EQ(lengths['b'], 2);
  EXPECT_EQ(lengths['c'], 2);
  EXPECT_EQ(lengths[256], 2);
  EXPECT_EQ(decoded.output, literals);
}

TEST_F(BlockCoderTest, NonFinalBlockThatDoesNotShrinkIsStoredWithLenAndNlen) {
  const std::vector<uint8_t> bytes = testing::random_bytes(1000, 3);
  // The output is seekable, but the first block is not the last, so the entry cannot fall back to
  // plain bytes and method_ has to stay 8.
  start(true);
  for (std::size_t i = 0; i < bytes.size(); ++i) coder_->tally_literal(bytes[i], static_cast<uint32_t>(i + 1), 0);
  coder_->emit_block(bytes.data(), bytes.size(), false);
  // An empty final block that begins right after the data closes the entry; the size it returns
  // covers both blocks.
  const uint64_t size = coder_->emit_block(bytes.data() + bytes.size(), 0, true);
  EXPECT_EQ(method_, 8);
  EXPECT_EQ(size, out_.size());
  const DecodedStream decoded = decode_deflate(out_);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.blocks.size(), 2u);
  const auto &stored = decoded.blocks[0];
  EXPECT_FALSE(stored.final);
  EXPECT_EQ(stored.type, 0);
  EXPECT_EQ(stored.padding_bits, 5u);  // after the three header bits
  EXPECT_EQ(stored.padding_value, 0u);
  EXPECT_EQ(stored.stored_len, 1000u);
  EXPECT_EQ(stored.stored_nlen, 1000u ^ 0xFFFF);
  // Header byte, LEN, NLEN, then the bytes themselves.
  ASSERT_GE(out_.size(), 1005u);
  // Byte 0 is the stored header: BFINAL 0, BTYPE 00 and five zero bits of padding. LEN follows
  // little-endian in bytes 1 and 2 and NLEN in bytes 3 and 4, so the raw data starts at offset 5.
  EXPECT_EQ(out_[0], 0x00);
  EXPECT_EQ(out_[1], 1000 & 0xFF);
  EXPECT_EQ(out_[2], 1000 >> 8);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out_.begin() + 5));
  EXPECT_EQ(decoded.output, bytes);
}

TEST_F(BlockCoderTest, WholeEntryFallbackWithoutWindowDataCodesTheBlock) {
  // The bytes of a block that began before the window slid are gone; the entry
  // cannot go out as plain bytes, so the block is coded instead of failing.
  const std::vector<uint8_t> bytes = testing::random_bytes(2000, 5);
  // Seekable output and a single final block of random data, but with no bytes passed; coding the
  // block is the only way out, so method_ stays 8 and zlib must inflate the result.
  start(true);
  const uint64_t size = code_literals(bytes, false);
  EXPECT_EQ(method_, 8);
  EXPECT_EQ(size, out_.size());
  std::vector<uint8_t> inflated;
  ASSERT_TRUE(testing::zlib_inflate(out_, inflated));
  EXPECT_EQ(inflated, bytes);
}

TEST_F(BlockCoderTest, EntryOfOneBlockThatDoesNotShrinkBecomesPlainBytes) {
  const std::vector<uint8_t> bytes = testing::random_bytes(700, 8);
  start(true);
  // With the bytes present and a single final block that does not shrink, method_ becomes 0 and
  // the output is the input itself, with no Deflate framing; the returned size is the input
  // length.
  const uint64_t size = code_literals(bytes, true);
  EXPECT_EQ(method_, 0);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(out_, bytes);
}

TEST_F(BlockCoderTest, CompressedLengthKeepsCountingAcrossBlocks) {
  start(false);
  uint64_t position = 0;
  uint64_t last_size = 0;
  for (int block = 0; block < 5; ++block) {
    // The third argument of random_bytes alternates between 256 and 16 from block to block. The
    // coder is never restarted, so positions keep rising across all five blocks, and only block 4
    // is final.
    const std::vector<uint8_t> bytes = testing::random_bytes(3000, 20 + block, block % 2 == 0 ? 256 : 16);
    for (uint8_t b : bytes) coder_->tally_literal(b, static_cast<uint32_t>(++position), 0);
    last_size = coder_->emit_block(nullptr, bytes.size(), block == 4);
  }
  // The final emit_block returns the size of the whole entry, not of its last block; bytes_written
  // and the bit count divided by eight must agree with it.
  EXPECT_EQ(last_size, out_.size());
  EXPECT_EQ(coder_->bytes_written(), out_.size());
  EXPECT_EQ(coder_->compressed_bits() >> 3, out_.size());
  const DecodedStream decoded = decode_deflate(out_);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.blocks.size(), 5u);
  EXPECT_EQ(decoded.bytes_used, out_.size());
}

// One case: literal counts, added per literal, and the detect_text result expected for them, 1 for
// text and 0 for binary.
struct TextCase {
  const char *name;
  std::vector<std::pair<int, uint32_t>> counts;  // literal, frequency
  uint16_t expected;
};

class DetectTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DetectTextTest, DecidesFromTheLiteralCounts) {
  uint32_t frequencies[256] = {};
  // The += lets a case list the same literal more than once.
  for (auto [literal, count] : GetParam().counts) frequencies[literal] += count;
  EXPECT_EQ(detect_text(frequencies), GetParam().expected);
}

// The cases pin the boundary. Four text literals against one binary is text, three against one is
// binary, and no literals at all counts as text. Bytes 7 and 127 are text, while 6, 128 and 255
// are binary. For example, {7,8},{6,2} is 8 text against 2 binary, exactly four to one, so it is
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectTextTest,
    ::testing::Values(TextCase{"NoLiteralsIsText", {}, 1}, TextCase{"PlainText", {{'a', 500}, {' ', 90}}, 1},
                      TextCase{"OneBinaryPerFourTextIsText", {{'a', 4}, {0, 1}}, 1},
                      TextCase{"OneBinaryPerThreeTextIsBinary", {{'a', 3}, {0, 1}}, 0},
                      TextCase{"ByteSevenCountsAsText", {{7, 8}, {6, 2}}, 1},
                      TextCase{"ByteSixCountsAsBinary", {{6, 1}}, 0},
                      TextCase{"Byte127CountsAsText", {{127, 4}}, 1},
                      TextCase{"Byte128CountsAsBinary", {{128, 1}, {'x', 3}}, 0},
                      TextCase{"Byte255CountsAsBinary", {{255, 1}}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

class AlignOutputTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(AlignOutputTest, PendingBitsBecomeWholeBytesAndReachTheWriter) {
  const unsigned pending = GetParam();
  std::vector<uint8_t> out;
  std::size_t calls = 0;
  DeflateWriter write = [&](const uint8_t *bytes, std::size_t length) {
    out.insert(out.end(), bytes, bytes + length);
    ++calls;
  };
  auto bits = std::make_unique<BitWriter>();
  bits->start(&write);
  // Keeps only the low `pending` bits of a fixed mixed pattern, so every width writes its own
  // value.
  const uint32_t pattern = 0xB5A5 & ((1u << pending) - 1);
  bits->put_bits(pattern, pending);
  // Bits alone, well below buffer_size, must not reach the writer yet.
  EXPECT_EQ(calls, 0u);
  // Padding to a byte boundary also flushes in one call: one byte for 1 to 8 bits, two for 9 to
  // 16. For example, with 9 bits pending, bits 0 to 7 go into out[0] and bit 8 becomes bit 0 of
  // out[1], with zeros above it.
  bits->align_output();
  EXPECT_EQ(calls, 1u);
  ASSERT_EQ(out.size(), pending <= 8 ? 1u : 2u);
  uint32_t value = out[0] | (out.size() > 1 ? out[1] << 8 : 0);
  EXPECT_EQ(value, pattern);  // least significant bit first, zero padded
}

// Range excludes its upper bound, so the widths run from 1 to 16.
INSTANTIATE_TEST_SUITE_P(PendingBits, AlignOutputTest, ::testing::Range(1u, 17u));

TEST(BitWriterTest, OutputReachesTheWriterAboutOnceAKilobyte) {
  std::vector<std::size_t> sizes;
  DeflateWriter write = [&](const uint8_t *, std::size_t length) { sizes.push_back(length); };
  auto bits = std::make_unique<BitWriter>();
  bits->start(&write);
  // The mask keeps the value within 15 bits. 10,000 writes make 150,000 bits, exactly 18,750
  // bytes, which the total must match.
  for (int i = 0; i < 10000; ++i) bits->put_bits(0x2AAA & 0x7FFF, 15);
  bits->align_output();
  std::size_t total = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    total += sizes[i];
    // Every flush except the last carries at least buffer_size bytes and fewer than buffer_size +
    // 8; the last one, from align_output, may be shorter.
    if (i + 1 < sizes.size()) {
      EXPECT_GE(sizes[i], BitWriter::buffer_size);
      EXPECT_LT(sizes[i], BitWriter::buffer_size + 8);
    }
  }
  EXPECT_EQ(total, (10000u * 15 + 7) / 8);
  EXPECT_EQ(bits->bytes_written(), total);
}

TEST(BitWriterTest, ReverseBitsMirrorsTheLowBits) {
  EXPECT_EQ(reverse_bits(0b1, 1), 0b1u);
  // 0b110 read backwards over three bits is 0b011; the checks go up to 15 bits, the longest code
  // length allowed.
  EXPECT_EQ(reverse_bits(0b110, 3), 0b011u);
  EXPECT_EQ(reverse_bits(0b10000, 5), 0b00001u);
  EXPECT_EQ(reverse_bits(0x1234, 15), 0x1624u);
  EXPECT_EQ(reverse_bits(0xFFFF, 3), 0b111u);  // bits above the length are ignored
}

}  // namespace
}  // namespace torvik32

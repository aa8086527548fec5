// Tests of the Deflate encoder through the interface the entry pipeline uses:
// round trips through zlib at every level, the level flags, stored entries and
// blocks, block limits, match rules, odd readers and failing writers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "deflate_encoder.h"
#include "deflate_stream_reader.h"
#include "deflate_test_support.h"
#include "match_finder.h"

namespace torvik32 {
namespace {

using testing::compress_bytes;
using testing::Compressed;
using testing::decode_deflate;
using testing::DecodedStream;

// Joins the parts in order into one input.
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A named input generator. make is a plain function pointer, so the lambdas in input_cases capture
// nothing.
struct InputCase {
  const char *name;
  std::vector<uint8_t> (*make)();
};

// Covers inputs too short for any three-byte match, long runs, random and skewed bytes, text, and
// an input whose kind changes partway through an entry.
const InputCase input_cases[] = {
    {"Empty", [] { return std::vector<uint8_t>{}; }},
    {"OneByte", [] { return std::vector<uint8_t>{'x'}; }},
    {"TwoBytes", [] { return std::vector<uint8_t>{0, 0}; }},
    {"Incompressible", [] { return testing::random_bytes(100000, 1); }},
    {"LongRun", [] { return std::vector<uint8_t>(300000, 0); }},
    {"RunsOfTwoBytes", [] { return concat({std::vector<uint8_t>(5000, 'a'), std::vector<uint8_t>(70000, 'b')}); }},
    {"TextOverTwoWindows", [] { return testing::text_bytes(200000, 2); }},
    {"MoreThan32767Literals", [] { return testing::de_bruijn_bytes(32, 0x40); }},
    {"SkewedBytes", [] { return testing::random_bytes(150000, 4, 5); }},
    {"Mixed", [] {
       // Text, random bytes, a run of 7s and text again, so very different blocks follow one
       // another in one entry.
       return concat({testing::text_bytes(40000, 3), testing::random_bytes(50000, 9), std::vector<uint8_t>(80000, 7),
                      testing::text_bytes(90000, 3)});
     }},
};

struct RoundTripCase {
  InputCase input;
  int level;
  bool seekable;
};

// Every input at levels 1 to 3, each with seekable and non-seekable output: 10 × 3 × 2 = 60 cases.
std::vector<RoundTripCase> round_trip_cases() {
  std::vector<RoundTripCase> cases;
  for (const auto &input : input_cases) {
    for (int level = 1; level <= 3; ++level) {
      for (bool seekable : {false, true}) cases.push_back({input, level, seekable});
    }
  }
  return cases;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, ZlibGetsTheInputBack) {
  const auto &param = GetParam();
  const std::vector<uint8_t> input = param.input.make();
  DeflateEncoder encoder;
  const Compressed c = compress_bytes(encoder, input, param.level, param.seekable);
  EXPECT_EQ(c.result.input_size, input.size());
  EXPECT_EQ(c.result.compressed_size, c.bytes.size());
  // Method 0 means the entry went out as plain bytes, which is allowed only when the output is
  // seekable; the bytes then have to equal the input.
  if (c.fields.method == 0) {
    EXPECT_TRUE(param.seekable);
    EXPECT_EQ(c.bytes, input);
  } else {
    ASSERT_EQ(c.fields.method, 8);
    std::vector<uint8_t> inflated;
    ASSERT_TRUE(testing::zlib_inflate(c.bytes, inflated));
    EXPECT_EQ(inflated, input);
    // Besides zlib's check, the test's decoder confirms that the stream ends exactly at the last
    // byte, that no block holds more than max_symbols symbols and that no match reaches past
    // max_distance.
    const DecodedStream decoded = decode_deflate(c.bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes_used, c.bytes.size());
    for (const auto &block : decoded.blocks) {
      EXPECT_LE(block.symbols.size(), BlockCoder::max_symbols);
      for (const auto &symbol : block.symbols) {
        if (symbol.length != 0) {
          EXPECT_LE(symbol.distance, MatchFinder::max_distance);
        }
      }
    }
  }
  // Same input, same encoder: the same bytes and fields.
  const Compressed again = compress_bytes(encoder, input, param.level, param.seekable);
  // A second run on the same encoder object must repeat the bytes, the method and the attributes,
  // so nothing from the first entry carries over.
  EXPECT_EQ(again.bytes, c.bytes);
  EXPECT_EQ(again.fields.method, c.fields.method);
  EXPECT_EQ(again.fields.internal_attributes, c.fields.internal_attributes);
}

// Gives names such as TextOverTwoWindowsLevel2Seekable.
INSTANTIATE_TEST_SUITE_P(Inputs, RoundTripTest, ::testing::ValuesIn(round_trip_cases()), [](const auto &info) {
  return std::string(info.param.input.name) + "Level" + std::to_string(info.param.level) +
         (info.param.seekable ? "Seekable" : "Stream");
});

// A level and the general-purpose flag bits it must add.
struct FlagCase {
  int level;
  uint16_t flag;
};

class LevelFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LevelFlagTest, LevelBitIsSetAndKeptWhenTheEntryEndsStored) {
  const auto [level, flag] = GetParam();
  // The inputs are 0, 500 and 5000 bytes long, so the method check can pick out the text by its
  // size. Only the text compresses; the empty and the random inputs end stored, since the output
  // is seekable.
  for (const auto &input : {std::vector<uint8_t>{}, testing::random_bytes(500, 6), testing::text_bytes(5000, 1)}) {
    DeflateEncoder encoder;
    Compressed c;
    c.fields.general_purpose_flags = 8;  // the data-descriptor bit the pipeline starts with
    std::size_t position = 0;
    DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
      const std::size_t n = std::min<std::size_t>(length, input.size() - position);
      std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position), n, buffer);
      position += n;
      return static_cast<int32_t>(n);
    };
    DeflateWriter write = [&](const uint8_t *b, std::size_t n) { c.bytes.insert(c.bytes.end(), b, b + n); };
    encoder.compress(level, true, read, write, c.fields);
    // The level's bit (4 for level 1, none for level 2, 2 for level 3) is ORed in and the preset 8
    // survives, even where the method ends up 0.
    EXPECT_EQ(c.fields.general_purpose_flags, 8 | flag);
    EXPECT_EQ(c.fields.method, input.size() == 5000 ? 8 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFlagTest,
                         ::testing::Values(FlagCase{1, 4}, FlagCase{2, 0}, FlagCase{3, 2}),
                         [](const auto &info) { return "Level" + std::to_string(info.param.level); });

TEST(DeflateEncoderTest, EmptyEntryIsStoredWhenSeekableAndAnEmptyFixedBlockOtherwise) {
  // Without an encoder argument, compress_bytes uses one of its own.
  const Compressed seekable = compress_bytes({}, 2, true);
  EXPECT_EQ(seekable.fields.method, 0);
  EXPECT_TRUE(seekable.bytes.empty());
  EXPECT_EQ(seekable.result.compressed_size, 0u);
  EXPECT_EQ(seekable.fields.internal_attributes, 1);  // an empty entry counts as text

  // Non-seekable output cannot be rewritten to method 0, so even an empty entry must be a Deflate
  // stream.
  const Compressed stream = compress_bytes({}, 2, false);
  EXPECT_EQ(stream.fields.method, 8);
  // 0x03 holds BFINAL 1 and BTYPE 01 (fixed) in its low three bits. The seven zero bits of the
  // end-of-block code follow, and the remaining bits are padding, which gives a second zero byte.
  EXPECT_EQ(stream.bytes, (std::vector<uint8_t>{0x03, 0x00}));
}

TEST(DeflateEncoderTest, SingleBlockThatDoesNotShrinkIsStoredOnlyWhenTheHeaderCanBeRewritten) {
  const std::vector<uint8_t> input = testing::random_bytes(1000, 12);
  // With seekable output the header can be rewritten, so the single block that does not shrink
  // becomes the 1,000 raw bytes with method 0.
  const Compressed seekable = compress_bytes(input, 3, true);
  EXPECT_EQ(seekable.fields.method, 0);
  EXPECT_EQ(seekable.bytes, input);
  EXPECT_EQ(seekable.result.compressed_size, 1000u);

  // Without seeking, the same block goes out as one final stored block: 1 header byte, 2 bytes of
  // LEN, 2 of NLEN and 1,000 of data, 1,005 bytes in all.
  const Compressed stream = compress_bytes(input, 3, false);
  EXPECT_EQ(stream.fields.method, 8);
  const DecodedStream decoded = decode_deflate(stream.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.blocks.size(), 1u);
  EXPECT_TRUE(decoded.blocks[0].final);
  EXPECT_EQ(decoded.blocks[0].type, 0);
  EXPECT_EQ(decoded.blocks[0].stored_len, 1000u);
  EXPECT_EQ(stream.bytes.size(), 1005u);
}

TEST(DeflateEncoderTest, IncompressibleInputGoesOutAsStoredBlocks) {
  const std::vector<uint8_t> input = testing::random_bytes(80000, 13);
  const Compressed c = compress_bytes(input, 2, true);
  EXPECT_EQ(c.fields.method, 8);  // more than one block: no whole-entry fallback
  const DecodedStream decoded = decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  // 80,000 bytes at about 32,767 symbols per block need at least three blocks.
  ASSERT_GE(decoded.blocks.size(), 3u);
  EXPECT_FALSE(decoded.blocks[0].final);
  EXPECT_EQ(decoded.blocks[0].type, 0);
  // 32,767 symbols, a few of them chance matches of three or four bytes.
  EXPECT_GE(decoded.blocks[0].stored_len, 32767u);
  EXPECT_LT(decoded.blocks[0].stored_len, 33000u);
  // NLEN is LEN with all 16 bits inverted.
  EXPECT_EQ(decoded.blocks[0].stored_nlen, decoded.blocks[0].stored_len ^ 0xFFFF);
  EXPECT_EQ(decoded.output, input);
}

TEST(DeflateEncoderTest, BlockEndsAt32767SymbolsAndALiteralOnlyBlockHasTwoDistanceCodes) {
  // Every three-byte string once: only literals, 32 of them, so dynamic codes win.
  const std::vector<uint8_t> input = testing::de_bruijn_bytes(32, 0x40);
  const Compressed c = compress_bytes(input, 2, true);
  const DecodedStream decoded = decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  // The first block closes at 32,767 symbols, and the rest forms a second, final block.
  ASSERT_EQ(decoded.blocks.size(), 2u);
  const auto &first = decoded.blocks[0];
  EXPECT_FALSE(first.final);
  EXPECT_EQ(first.type, 2);
  EXPECT_EQ(first.symbols.size(), 32767u);
  for (const auto &symbol : first.symbols) ASSERT_EQ(symbol.length, 0);
  // A block without matches still declares two distance codes of one bit each, which together form
  // a complete code.
  EXPECT_EQ(first.distance_codes, 2);
  EXPECT_EQ(first.distance_lengths, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(decoded.output, input);
}

TEST(DeflateEncoderTest, BlockEndsEarlyAtA4096SymbolMarkWhenMatchesAreFewAndCheap) {
  // Three odd bytes and a long run, over and over: few matches, each very cheap.
  std::vector<uint8_t> input;
  // 3000 groups, each of three random bytes followed by 100 zeros, 309,000 bytes in all. Each run
  // costs a match or two, while the random bytes stay literals.
  const std::vector<uint8_t> noise = testing::random_bytes(3 * 3000, 14);
  for (int i = 0; i < 3000; ++i) {
    input.insert(input.end(), noise.begin() + 3 * i, noise.begin() + 3 * i + 3);
    input.insert(input.end(), 100, 0);
  }
  const Compressed c = compress_bytes(input, 2, true);
  const DecodedStream decoded = decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_GE(decoded.blocks.size(), 2u);
  // The first block must end at exactly 4,096 symbols, far below the 32,767 limit.
  EXPECT_EQ(decoded.blocks[0].symbols.size(), 4096u);
  EXPECT_EQ(decoded.output, input);
}

// The gap between the two copies, the level, and whether the encoder has to emit the match.
struct FarMatchCase {
  uint32_t distance;
  int level;
  bool matched;
};

class FarMatchTest : public ::testing::TestWithParam<FarMatchCase> {};

TEST_P(FarMatchTest, ThreeByteMatchBeyond4096IsDroppedByTheLazyLoopOnly) {
  const auto [distance, level, matched] = GetParam();
  // A three-byte string at position 1 and again `distance` later; the filler
  // between repeats no three-byte string, shares no byte with it and no hash.
  const std::vector<uint8_t> filler = testing::de_bruijn_bytes(16, 0x40);
  std::vector<uint8_t> input;
  // 4 leading bytes, distance − 3 filler bytes, then a 6-byte tail. The second F0 F1 F2 therefore
  // starts at index distance + 1, exactly distance bytes after the first one at index 1.
  input.reserve(4 + (distance - 3) + 6);
  for (uint8_t b : {0x01, 0xF0, 0xF1, 0xF2}) input.push_back(b);
  for (unsigned i = 0; i + 3 < static_cast<unsigned>(distance); ++i) input.push_back(filler[i]);
  for (uint8_t b : {0xF0, 0xF1, 0xF2, 0xB0, 0xB1, 0xB2}) input.push_back(b);
  const Compressed c = compress_bytes(input, level, false);
  const DecodedStream decoded = decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  int matches = 0;
  for (const auto &block : decoded.blocks) {
    for (const auto &symbol : block.symbols) {
      if (symbol.length == 0) continue;
      ++matches;
      EXPECT_EQ(symbol.length, 3);
      EXPECT_EQ(symbol.distance, distance);
    }
  }
  // Any match must be the three-byte one at that distance: exactly one when matched is true, none
  // otherwise.
  EXPECT_EQ(matches, matched ? 1 : 0);
  EXPECT_EQ(decoded.output, input);
}

// Level 1 keeps the three-byte match even at 4,097; levels 2 and 3 keep it only up to 4,096.
INSTANTIATE_TEST_SUITE_P(Distances, FarMatchTest,
                         ::testing::Values(FarMatchCase{4096, 1, true}, FarMatchCase{4097, 1, true},
                                           FarMatchCase{4096, 2, true}, FarMatchCase{4097, 2, false},
                                           FarMatchCase{4096, 3, true}, FarMatchCase{4097, 3, false}),
                         [](const auto &info) {
                           return "Distance" + std::to_string(info.param.distance) + "Level" +
                                  std::to_string(info.param.level);
                         });

class MaxDistanceTest : public ::testing::TestWithParam<FarMatchCase> {};

TEST_P(MaxDistanceTest, ChainHeadIsUsedUpTo32506BytesBack) {
  const auto [distance, level, matched] = GetParam();
  // A four-byte string at position 1 and again `distance` later. The filler
  // repeats its own strings but never this one's bytes or hash, so the first
  // string is the only candidate, and the chain head, for the second.
  const std::vector<uint8_t> cycle = testing::de_bruijn_bytes(16, 0x40);
  std::vector<uint8_t> input = {0x01, 0xF0, 0xF1, 0xF2, 0xF3};
  // distance − 4 filler bytes, cycling modulo cycle.size() − 2, put the second F0 F1 F2 F3 at
  // index distance + 1; the trailing 0x02 ends the input.
  for (uint32_t i = 0; i < distance - 4; ++i) input.push_back(cycle[i % (cycle.size() - 2)]);
  input.insert(input.end(), {0xF0, 0xF1, 0xF2, 0xF3, 0x02});
  const Compressed c = compress_bytes(input, level, false);
  const DecodedStream decoded = decode_deflate(c.bytes);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  int far_matches = 0;
  int literal_f0 = 0;
  for (const auto &block : decoded.blocks) {
    for (const auto &symbol : block.symbols) {
      if (symbol.length == 0 && symbol.literal == 0xF0) ++literal_f0;
      if (symbol.length != 0 && symbol.distance == distance) {
        ++far_matches;
        EXPECT_EQ(symbol.length, 4);
      }
    }
  }
  EXPECT_EQ(far_matches, matched ? 1 : 0);
  // When the match is taken, only the first F0 is a literal. Otherwise the second copy goes out as
  // literals too, which makes two.
  EXPECT_EQ(literal_f0, matched ? 1 : 2);
  EXPECT_EQ(decoded.output, input);
}

// 32,506 bytes back is accepted at both levels, and 32,507 is not.
INSTANTIATE_TEST_SUITE_P(Distances, MaxDistanceTest,
                         ::testing::Values(FarMatchCase{32506, 1, true}, FarMatchCase{32507, 1, false},
                                           FarMatchCase{32506, 3, true}, FarMatchCase{32507, 3, false}),
                         [](const auto &info) {
                           return "Distance" + std::to_string(info.param.distance) + "Level" +
                                  std::to_string(info.param.level);
                         });

class ShortReadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ShortReadTest, ReadsSmallerThanAskedStillRoundTrip) {
  const std::vector<uint8_t> input = concat({testing::text_bytes(120000, 5), testing::random_bytes(20000, 5)});
  for (int level = 1; level <= 3; ++level) {
    DeflateEncoder encoder;
    // The parameter goes to compress_bytes as the largest read it may return, from single bytes up
    // to 40,000.
    const Compressed c = compress_bytes(encoder, input, level, true, GetParam());
    EXPECT_EQ(c.result.input_size, input.size());
    std::vector<uint8_t> inflated;
    ASSERT_TRUE(testing::zlib_inflate(c.bytes, inflated)) << "level " << level;
    EXPECT_EQ(inflated, input);
  }
}

INSTANTIATE_TEST_SUITE_P(Chunks, ShortReadTest, ::testing::Values(1, 2, 261, 1000, 40000));

TEST(DeflateEncoderTest, ReadErrorEndsTheEntryWithTheBytesReadSoFar) {
  const std::vector<uint8_t> input = testing::text_bytes(100000, 6);
  std::size_t position = 0;
  // Hands out the first 50,000 bytes in chunks, then returns -1 on every later call.
  DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    if (position >= 50000) return -1;
    const std::size_t n = std::min<std::size_t>(length, 50000 - position);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position), n, buffer);
    position += n;
    return static_cast<int32_t>(n);
  };
  std::vector<uint8_t> out;
  DeflateWriter write = [&](const uint8_t *b, std::size_t n) { out.insert(out.end(), b, b + n); };
  DeflateEncoder encoder;
  DeflateEntryFields fields;
  const DeflateEntryResult result = encoder.compress(2, true, read, write, fields);
  // The failed read ends the entry instead of aborting it: input_size counts only the 50,000 bytes
  // delivered, and zlib inflates the output back to exactly those.
  EXPECT_EQ(result.input_size, 50000u);
  std::vector<uint8_t> inflated;
  ASSERT_TRUE(testing::zlib_inflate(out, inflated));
  EXPECT_EQ(inflated, std::vector<uint8_t>(input.begin(), input.begin() + 50000));
}

TEST(DeflateEncoderTest, OutputDoesNotDependOnThePreviousEntry) {
  const std::vector<uint8_t> first = testing::text_bytes(150000, 7);
  // Ends with a string that also occurs in the first entry, near its window end.
  std::vector<uint8_t> second = testing::text_bytes(3000, 8);
  // 100 bytes are copied from offset 65,000 of the first input. If the reused encoder kept any
  // window or hash state, it could match them and its output would differ from a fresh encoder's.
  second.insert(second.end(), first.begin() + 65000, first.begin() + 65100);
  for (int level = 1; level <= 3; ++level) {
    DeflateEncoder reused;
    compress_bytes(reused, first, level, false);
    const Compressed after = compress_bytes(reused, second, level, false);
    const Compressed fresh = compress_bytes(second, level, false);
    EXPECT_EQ(after.bytes, fresh.bytes) << "level " << level;
  }
}

TEST(DeflateEncoderTest, WriterFailureEndsTheEntryAndTheNextEntryStartsClean) {
  const std::vector<uint8_t> input = testing::text_bytes(200000, 9);
  DeflateEncoder encoder;
  std::size_t position = 0;
  DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    const std::size_t n = std::min<std::size_t>(length, input.size() - position);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position), n, buffer);
    position += n;
    return static_cast<int32_t>(n);
  };
  int calls = 0;
  // The third writer call throws, and compress must let the exception propagate.
  DeflateWriter failing = [&](const uint8_t *, std::size_t) {
    if (++calls == 3) throw std::runtime_error("disk full");
  };
  DeflateEntryFields fields;
  EXPECT_THROW(encoder.compress(3, true, read, failing, fields), std::runtime_error);
  // After the throw, the same encoder must produce exactly what a new one does on the same input.
  const Compressed after = compress_bytes(encoder, input, 3, true);
  const Compressed fresh = compress_bytes(input, 3, true);
  EXPECT_EQ(after.bytes, fresh.bytes);
  EXPECT_EQ(after.result.input_size, input.size());
}

TEST(DeflateEncoderTest, StateOfOneRunFitsIn512KiB) {
  // 512 KiB is 524,288 bytes for the match finder and block coder together.
  EXPECT_LE(sizeof(MatchFinder) + sizeof(BlockCoder), 512u * 1024);
}

TEST(DeflateEncoderTest, TextAndBinaryAreTellApartAtTheFirstBlock) {
  // 20,000 bytes of text give attribute 1, and random bytes give 0.
  EXPECT_EQ(compress_bytes(testing::text_bytes(20000, 10), 2, false).fields.internal_attributes, 1);
  EXPECT_EQ(compress_bytes(testing::random_bytes(20000, 10), 2, false).fields.internal_attributes, 0);
  // Binary after the first block (32,767 literals, all letters) does not change
  // the decision.
  const auto mixed = concat({testing::de_bruijn_bytes(32, 0x40), testing::random_bytes(100000, 10)});
  EXPECT_EQ(compress_bytes(mixed, 2, false).fields.internal_attributes, 1);
}

}  // namespace
}  // namespace torvik32

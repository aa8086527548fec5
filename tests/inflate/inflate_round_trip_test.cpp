// Inflate against zlib's raw deflate: streams of many shapes (levels,
// strategies, sizes around the 32 KiB window, input served in spans of every
// size) and a prefix of every corpus file must come back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "inflate_test_support.h"

namespace {

using inflate_test::Bytes;
using inflate_test::random_bytes;
using inflate_test::run_inflate;
using inflate_test::zlib_deflate;

struct Shape {
  std::string name;
  Bytes (*make)();
};

// Fixed seed and word list, so the 200000-plus bytes are the same on every run.
Bytes text_like() {
  const std::string words[] = {"window ", "entry ", "archive ", "the ", "of ", "deflate ", "\n", "block ", "42 "};
  std::mt19937 rng(7);
  Bytes out;
  while (out.size() < 200000) {
    const std::string &w = words[rng() % 9];
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

// Long matches at far distances, then a shift of the window several times over.
Bytes far_repeats() {
  Bytes block = random_bytes(30000, 11);
  Bytes out;
  std::mt19937 rng(3);
  while (out.size() < 700000) {
    const std::size_t from = rng() % block.size();
    const std::size_t take = std::min<std::size_t>(block.size() - from, 1 + rng() % 600);
    out.insert(out.end(), block.begin() + static_cast<long>(from), block.begin() + static_cast<long>(from + take));
    if (rng() % 5 == 0) out.push_back(static_cast<std::uint8_t>(rng()));
  }
  return out;
}

// Units of 1 to 9 bytes repeated up to 400 times give matches longer than their distance, which
// copy from bytes the same match has just written.
Bytes short_periods() {
  Bytes out;
  std::mt19937 rng(5);
  while (out.size() < 100000) {
    const unsigned period = 1 + rng() % 9;
    const unsigned repeat = 1 + rng() % 400;
    Bytes unit = random_bytes(period, rng());
    for (unsigned i = 0; i < repeat; ++i) out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// Function-local statics are built once and shared by the parameter generator.
const std::vector<Shape> &shapes() {
  static const std::vector<Shape> list = {
      {"Empty", [] { return Bytes{}; }},
      {"OneByte", [] { return Bytes{'z'}; }},
      {"ExactWindow", [] { return random_bytes(32768, 1, 16); }},
      {"WindowPlusOne", [] { return random_bytes(32769, 2, 16); }},
      {"RandomIncompressible", [] { return random_bytes(150000, 3); }},
      {"FourLetterAlphabet", [] { return random_bytes(120000, 4, 4); }},
      {"LongRun", [] { return Bytes(400000, 'r'); }},
      {"TextLike", text_like},
      {"FarRepeats", far_repeats},
      {"ShortPeriods", short_periods},
  };
  return list;
}

struct Maker {
  std::string name;
  int level;
  int strategy;
};

// Stored, the usual levels and every zlib strategy, so stored, fixed and dynamic blocks all occur.
const std::vector<Maker> &makers() {
  static const std::vector<Maker> list = {
      {"Stored", 0, Z_DEFAULT_STRATEGY},  {"Level1", 1, Z_DEFAULT_STRATEGY},
      {"Level6", 6, Z_DEFAULT_STRATEGY},  {"Level9", 9, Z_DEFAULT_STRATEGY},
      {"FixedCodes", 6, Z_FIXED},         {"HuffmanOnly", 6, Z_HUFFMAN_ONLY},
      {"RunLength", 6, Z_RLE},            {"Filtered", 6, Z_FILTERED},
  };
  return list;
}

class InflateRoundTrip : public ::testing::TestWithParam<std::tuple<Shape, Maker>> {};

TEST_P(InflateRoundTrip, ReturnsTheOriginalBytes) {
  const auto &[shape, maker] = GetParam();
  const Bytes original = shape.make();
  const Bytes stream = zlib_deflate(original, maker.level, maker.strategy);
  // Whole-stream, 4096-byte and 13-byte reads. Requiring `consumed` to equal the stream size
  // checks that no input past the end is kept.
  for (std::size_t span : {std::size_t{1 << 20}, std::size_t{4096}, std::size_t{13}}) {
    const auto run = run_inflate(stream, span);
    ASSERT_EQ(run.result, 0) << "span " << span;
    ASSERT_EQ(run.data.size(), original.size()) << "span " << span;
    EXPECT_TRUE(run.data == original) << "span " << span;
    EXPECT_EQ(run.consumed, stream.size()) << "span " << span;
  }
}

INSTANTIATE_TEST_SUITE_P(Zlib, InflateRoundTrip, ::testing::Combine(::testing::ValuesIn(shapes()), ::testing::ValuesIn(makers())),
                         [](const auto &info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// Every span size from 1 to 40 puts the span edges at every bit offset of
// headers, codes and stored lengths.
TEST(InflateSpans, EverySmallSpanSizeGivesTheSameBytes) {
  // 20000 text bytes then 3000 random ones give a stream with both compressible and incompressible
  // data.
  Bytes original = text_like();
  original.resize(20000);
  Bytes mixed = random_bytes(3000, 9);
  original.insert(original.end(), mixed.begin(), mixed.end());
  for (int level : {0, 1, 9}) {
    const Bytes stream = zlib_deflate(original, level);
    for (std::size_t span = 1; span <= 40; ++span) {
      const auto run = run_inflate(stream, span);
      ASSERT_EQ(run.result, 0) << "level " << level << " span " << span;
      ASSERT_TRUE(run.data == original) << "level " << level << " span " << span;
    }
  }
}

class InflateCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(InflateCorpus, PrefixRoundTripsAtSeveralLevels) {
  // A missing corpus file skips the test rather than failing it.
  const std::filesystem::path path = std::filesystem::path(TORVIK_CORPUS_DIR) / GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "benchmark corpus file not found; expected at " << path;
  std::ifstream in(path, std::ios::binary);
  Bytes original(768 * 1024);
  in.read(reinterpret_cast<char *>(original.data()), static_cast<std::streamsize>(original.size()));
  // Files shorter than 768 KiB are cut to the bytes actually read.
  original.resize(static_cast<std::size_t>(in.gcount()));
  for (int level : {1, 6, 9}) {
    const Bytes stream = zlib_deflate(original, level);
    const auto run = run_inflate(stream, 65536);
    ASSERT_EQ(run.result, 0) << "level " << level;
    EXPECT_TRUE(run.data == original) << "level " << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, InflateCorpus,
                         ::testing::Values("compressed.tar", "database.tar", "exe.tar", "prose.txt", "records.bin",
                                           "source.tar", "structured.tar", "tree.list", "tree.packages", "tree.tar"),
                         [](const auto &info) {
                           // gtest names allow only letters, digits and underscores, so '.'
                           // becomes '_'. The cast keeps isalnum away from negative char values.
                           std::string name = info.param;
                           for (auto &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

// explode_entry on round trips through the test imploder (both dictionaries,
// with and without the literal tree, any spans), on hand-made token streams
// (matches before the data, the longest match, sizes that end mid-match), and
// on damaged data: bad length tables, over-subscribed and incomplete trees,
// data that ends too early or is not used up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implode_encoder.h"
#include "inflate_test_support.h"
#include "legacy_bit_writer.h"
#include "legacy_test_data.h"
#include "methods/legacy_methods.h"

namespace legacy_test {
namespace {

using inflate_test::RecordingOutput;
using inflate_test::VectorInput;

// Everything one explode_entry call leaves behind: result is its return code, data the output
// joined in order, sizes the length of each piece the output was handed, used the count
// explode_entry wrote to its last argument, and consumed what the input reports as taken from the
// stream.
struct ExplodeRun {
  std::int16_t result;
  Bytes data;
  std::vector<std::size_t> sizes;
  std::uint64_t used;
  std::size_t consumed;
};

// Passes stream.size() as the compressed size and size as the size to produce; span goes to
// VectorInput to set how the stream is fed. The work area is filled with 0xA5 so that output
// reaching before the data can be told apart from leftover work-area bytes.
ExplodeRun run_explode(const Bytes &stream, std::uint16_t flags, std::uint32_t size, std::size_t span = 65536,
                       std::size_t work_size = 32768) {
  std::vector<std::uint8_t> work(work_size, 0xA5);
  VectorInput input(stream, span);
  RecordingOutput output;
  std::uint64_t used = 0;
  const std::int16_t result = untorvik32::explode_entry(input, output, work, flags, size,
                                                        static_cast<std::uint32_t>(stream.size()), used);
  return {result, std::move(output.data), std::move(output.sizes), used, input.consumed()};
}

// Same, with the flags worked out from options by implode_flags, the default span and a 32768-byte
// work area.
ExplodeRun run_explode(const Bytes &stream, const ImplodeOptions &options, std::uint32_t size) {
  return run_explode(stream, implode_flags(options), size);
}

// The four combinations of dictionary size and literal tree, so each test looping over them covers
// every encoding the flags select.
const ImplodeOptions all_options[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// E.g. an 8k dictionary with a literal tree gives "8kTree".
std::string option_name(const ImplodeOptions &o) {
  return std::string(o.dictionary_8k ? "8k" : "4k") + (o.literal_tree ? "Tree" : "Raw");
}

struct RoundTripCase {
  const char *name;
  Bytes data;
};

class ExplodeRoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, ImplodeOptions>> {};

// One stream is fed in spans of 1, 5 and 65536 bytes; each must give the same output, and consumed
// must reach the stream's size, so no trailing byte is left unread.
TEST_P(ExplodeRoundTrip, ImplodedDataComesBackExactlyInAnySpans) {
  const auto &[c, options] = GetParam();
  const Bytes stream = implode(c.data, options);
  for (std::size_t span : {std::size_t{1}, std::size_t{5}, std::size_t{65536}}) {
    const ExplodeRun run =
        run_explode(stream, implode_flags(options), static_cast<std::uint32_t>(c.data.size()), span);
    EXPECT_EQ(run.result, untorvik32::explode_ok) << "span " << span;
    EXPECT_EQ(run.data, c.data) << "span " << span;
    EXPECT_EQ(run.consumed, stream.size()) << "span " << span;
  }
}

// Names join the data case and the options, e.g. "Text8kTree"; Empty gives a stream of code tables
// only, since implode_tokens writes them even with no tokens.
INSTANTIATE_TEST_SUITE_P(Data, ExplodeRoundTrip,
                         testing::Combine(testing::Values(RoundTripCase{"Empty", {}},
                                                          RoundTripCase{"OneByte", bytes_of("z")},
                                                          RoundTripCase{"Text", text_like(120000, 21)},
                                                          RoundTripCase{"Random", random_bytes(20000, 22)},
                                                          RoundTripCase{"Runs", runs(90000, 23)}),
                                          testing::ValuesIn(all_options)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + option_name(std::get<1>(info.param));
                         });

// Whether the work area holds 32768 bytes or only 10, output comes in 32768-byte pieces, with the
// last one holding the remainder: 100000 - 3 × 32768 = 1696 bytes.
TEST(Explode, HandsOutWholeWindowsThenTheRestWithAWindowOfItsOwnWhenTheWorkAreaIsSmall) {
  const Bytes data = text_like(100000, 24);
  const ImplodeOptions options{true, true};
  for (std::size_t work_size : {std::size_t{32768}, std::size_t{10}}) {
    const ExplodeRun run = run_explode(implode(data, options), implode_flags(options), 100000, 65536, work_size);
    EXPECT_EQ(run.result, untorvik32::explode_ok);
    EXPECT_EQ(run.data, data);
    EXPECT_EQ(run.sizes, (std::vector<std::size_t>{32768, 32768, 32768, 100000 - 3 * 32768}));
  }
}

TEST(Explode, MatchesReachingBeforeTheDataGiveZerosWhateverTheWorkAreaHeld) {
  for (const ImplodeOptions &options : all_options) {
    const unsigned shortest = minimum_match(options);
    // The first match starts 3 bytes before the data; the second overlaps
    // the start: its first 2 bytes are before it.
    const std::vector<ImplodeToken> tokens = {
        {false, 0, shortest + 2, 3}, {true, 'k', 0, 0}, {false, 0, shortest, shortest + 5}};
    // Trace with shortest 2: the first match gives 4 zeros and 'k' lands at offset 4. The second
    // match starts at offset 5 with distance 7, so it reads offsets -2 and -1 as zeros and copies
    // nothing from the data. With shortest 3 the output is 5 zeros, 'k', 2 zeros and one byte from
    // offset 0, also a zero.
    Bytes expected(shortest + 2, 0);
    expected.push_back('k');
    expected.insert(expected.end(), 2, 0);
    expected.insert(expected.end(), expected.begin(), expected.begin() + (shortest - 2));
    const ExplodeRun run = run_explode(implode_tokens(tokens, options), options,
                                       static_cast<std::uint32_t>(expected.size()));
    EXPECT_EQ(run.result, untorvik32::explode_ok) << option_name(options);
    EXPECT_EQ(run.data, expected) << option_name(options);
  }
}

TEST(Explode, LengthCode63AddsItsExtraByteUpToTheLongestMatch) {
  for (const ImplodeOptions &options : all_options) {
    const unsigned shortest = minimum_match(options);
    // The shortest match, 2 or 3, plus 63 from the length code, plus 255 from its extra byte.
    EXPECT_EQ(maximum_match(options), options.literal_tree ? 321u : 320u);
    // The first match is code 63 with extra byte 255, and the second is code 63 with extra byte 0.
    // The third is code 62 with no extra byte; its distance equals all output so far, 1 + max + 1
    // + shortest + 63, so it copies shortest + 62 'a's from the first byte on.
    const std::vector<ImplodeToken> tokens = {{true, 'a', 0, 0},
                                              {false, 0, maximum_match(options), 1},
                                              {true, 'b', 0, 0},
                                              {false, 0, shortest + 63, 1},
                                              {false, 0, shortest + 62, maximum_match(options) + shortest + 65}};
    Bytes expected(1 + maximum_match(options), 'a');
    expected.insert(expected.end(), 1 + shortest + 63, 'b');
    expected.insert(expected.end(), expected.end() - static_cast<long>(maximum_match(options) + shortest + 65),
                    expected.end() - static_cast<long>(maximum_match(options) + 3));
    const ExplodeRun run = run_explode(implode_tokens(tokens, options), options,
                                       static_cast<std::uint32_t>(expected.size()));
    EXPECT_EQ(run.result, untorvik32::explode_ok) << option_name(options);
    EXPECT_EQ(run.data, expected) << option_name(options);
  }
}

TEST(Explode, FarthestDistanceOfEachDictionary) {
  for (const ImplodeOptions &options : all_options) {
    // far - 1 fills both the raw low bits and the distance code: 4095 gives 63 in 6 low bits and
    // code 63, and 8191 gives 127 in 7 low bits and code 63.
    const unsigned far = maximum_distance(options);
    Bytes data = random_bytes(far, 25);
    std::vector<ImplodeToken> tokens;
    for (auto b : data) tokens.push_back({true, b, 0, 0});
    // Output is far bytes long here, so distance far copies from offset 0: the first 10 random
    // bytes.
    tokens.push_back({false, 0, 10, far});
    data.insert(data.end(), data.begin(), data.begin() + 10);
    const ExplodeRun run = run_explode(implode_tokens(tokens, options), options,
                                       static_cast<std::uint32_t>(data.size()));
    EXPECT_EQ(run.result, untorvik32::explode_ok) << option_name(options);
    EXPECT_EQ(run.data, data) << option_name(options);
  }
}

TEST(Explode, DistanceLookupWidensAbove200000CompressedBytes) {
  EXPECT_EQ(untorvik32::explode_distance_width(200000), 7u);
  EXPECT_EQ(untorvik32::explode_distance_width(200001), 8u);
  // An entry large enough for the wide lookup still decodes.
  const Bytes data = random_bytes(260000, 26);
  std::vector<ImplodeToken> tokens;
  for (std::size_t i = 0; i < data.size(); ++i) tokens.push_back({true, data[i], 0, 0});
  Bytes expected = data;
  // Distances run 1, 62, 123 and on up to 8175, with lengths 3 + d % 300. expected grows byte by
  // byte, so a copy longer than its distance repeats its own output.
  for (unsigned d = 1; d <= 8192; d += 61) {
    tokens.push_back({false, 0, 3 + d % 300, d});
    for (unsigned k = 0; k < 3 + d % 300; ++k) expected.push_back(expected[expected.size() - d]);
  }
  const ImplodeOptions options{true, true};
  const Bytes stream = implode_tokens(tokens, options);
  // Random bytes give near-equal literal counts, so each literal costs about 8 code bits plus its
  // flag bit, and 260000 of them carry the stream past 200000 bytes.
  ASSERT_GT(stream.size(), 200000u);
  const ExplodeRun run = run_explode(stream, options, static_cast<std::uint32_t>(expected.size()));
  EXPECT_EQ(run.result, untorvik32::explode_ok);
  EXPECT_EQ(run.data, expected);
}

TEST(Explode, SizeEndingInsideAMatchStopsAtThatSize) {
  const ImplodeOptions options{false, false};
  const Bytes stream = implode_tokens({{true, 'a', 0, 0}, {false, 0, 40, 1}}, options);
  // The stream decodes to 41 'a's (one literal, then 40 copies at distance 1), but only 7 are
  // asked for.
  const ExplodeRun run = run_explode(stream, options, 7);
  // The match's codes are all read, so the data is used up exactly.
  EXPECT_EQ(run.result, untorvik32::explode_ok);
  EXPECT_EQ(run.data, Bytes(7, 'a'));
}

TEST(Explode, SmallerSizeLeavesDataUnusedAndRecordsTheBytesUsed) {
  const ImplodeOptions options{true, true};
  const Bytes data = text_like(5000, 27);
  const Bytes stream = implode(data, options);
  // Only 100 of 5000 bytes are asked for, so decoding stops with stream left over; used counts
  // what was read up to that point.
  const ExplodeRun run = run_explode(stream, options, 100);
  EXPECT_EQ(run.result, untorvik32::explode_used_mismatch);
  EXPECT_EQ(run.data, Bytes(data.begin(), data.begin() + 100));
  EXPECT_LT(run.used, stream.size());
  EXPECT_GT(run.used, 0u);
  // The bytes not used are given back to the reader.
  EXPECT_EQ(run.consumed, run.used);
}

TEST(Explode, HugeClaimedSizeStopsWhenTheCodesRunPastTheData) {
  for (const ImplodeOptions &options : all_options) {
    const Bytes data = bytes_of("a short entry whose header claims four gigabytes");
    const Bytes stream = implode(data, options);
    // The claimed size makes decoding run past the stream's end. used then exceeds stream.size()
    // while consumed stops at it, and the true output may be followed by up to 400 further bytes.
    const ExplodeRun run = run_explode(stream, options, 0xFFFFFFFFu);
    EXPECT_EQ(run.result, untorvik32::explode_used_mismatch) << option_name(options);
    EXPECT_GT(run.used, stream.size()) << option_name(options);
    EXPECT_EQ(run.consumed, stream.size()) << option_name(options);
    ASSERT_GE(run.data.size(), data.size());
    EXPECT_LE(run.data.size(), data.size() + 400) << option_name(options);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), run.data.begin()));
  }
}

// Length-table bytes: the count byte, then runs (low 4 bits length - 1, high 4 bits repeat - 1).
Bytes table_bytes(const std::vector<std::uint8_t> &runs) {
  // E.g. complete_64 gives {3, 0xF5, 0xF5, 0xF5, 0xF5}: four runs, each of 16 codes of length 6.
  Bytes out{static_cast<std::uint8_t>(runs.size() - 1)};
  out.insert(out.end(), runs.begin(), runs.end());
  return out;
}

// 64 lengths of 6 bits: a complete tree.
const std::vector<std::uint8_t> complete_64 = {0xF5, 0xF5, 0xF5, 0xF5};

struct TableCase {
  const char *name;
  std::vector<std::uint8_t> runs;  // of one 64-code table
  // The return expected from read_sf_lengths: 0 when the runs give exactly 64 lengths, 4
  // otherwise.
  int read_result;
};

class SfLengths : public testing::TestWithParam<TableCase> {};

TEST_P(SfLengths, ReadGivesExactlyTheCountOrResult4) {
  const Bytes bytes = table_bytes(GetParam().runs);
  std::size_t at = 0;
  std::uint8_t lengths[64] = {};
  // Past the end the reader returns 0xFF, a run of 16 codes of length 16, so a short table gets
  // more runs rather than an end. On success, every byte must have been read and no more.
  const int result = untorvik32::read_sf_lengths(lengths, 64, [&] { return at < bytes.size() ? bytes[at++] : 0xFF; });
  EXPECT_EQ(result, GetParam().read_result);
  if (result == 0) {
    EXPECT_EQ(at, bytes.size());
  }
}

// Run counts: MixedRuns is 2 + 48 + 10 + 4 = 64, OneShort is 63, OneOver is 65, and RunPastTheEnd
// is 63 + 2 = 65, its last run crossing 64.
INSTANTIATE_TEST_SUITE_P(
    Tables, SfLengths,
    testing::Values(TableCase{"Exact", complete_64, 0},
                    TableCase{"MixedRuns", {0x01, 0x01, 0xF5, 0xF5, 0xF5, 0x95, 0x06, 0x06, 0x06, 0x06}, 0},
                    TableCase{"OneShort", {0xF5, 0xF5, 0xF5, 0xE5}, 4},
                    TableCase{"OneOver", {0xF5, 0xF5, 0xF5, 0xF5, 0x05}, 4},
                    TableCase{"RunPastTheEnd", {0xF5, 0xF5, 0xF5, 0xE5, 0x15}, 4}),
    [](const auto &info) { return std::string(info.param.name); });

struct TreeCase {
  const char *name;
  std::vector<std::uint8_t> length_runs;
  // The return expected from explode_entry.
  int result;
};

class DamagedTrees : public testing::TestWithParam<TreeCase> {};

TEST_P(DamagedTrees, EndDecodingWithTheirResultBeforeAnyOutput) {
  // Without a literal tree: the length tree under test, then a complete distance tree.
  Bytes stream = table_bytes(GetParam().length_runs);
  const Bytes distances = table_bytes(complete_64);
  stream.insert(stream.end(), distances.begin(), distances.end());
  stream.insert(stream.end(), 20, 0x55);
  // Flags 0 select the 4k dictionary and no literal tree, so the stream opens with the length
  // table. The 20 bytes of 0x55 give the decoder data after the tables, so the result comes from
  // the table under test and not from the stream ending.
  const ExplodeRun run = run_explode(stream, 0, 100);
  EXPECT_EQ(run.result, GetParam().result);
  EXPECT_TRUE(run.data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DamagedTrees,
    testing::Values(TreeCase{"ShortLengthTable", {0xF5, 0xF5, 0xF5}, 4},
                    // 64 codes of 1 bit.
                    TreeCase{"OverSubscribed", {0xF0, 0xF0, 0xF0, 0xF0}, 2},
                    // 64 codes of 16 bits leave most of the code space unused.
                    TreeCase{"Incomplete", {0xFF, 0xFF, 0xFF, 0xFF}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Explode, DataEndingInsideTheTreesIsABadLengthTable) {
  const ImplodeOptions options{true, true};
  Bytes stream = implode(text_like(3000, 28), options);
  // The stream is cut to 40 bytes, ending it inside the tables as the test's name states; the
  // expected result is explode_bad_lengths with no output at all, not a partial decode.
  stream.resize(40);
  const ExplodeRun run = run_explode(stream, options, 3000);
  EXPECT_EQ(run.result, untorvik32::explode_bad_lengths);
  EXPECT_TRUE(run.data.empty());
}

}  // namespace
}  // namespace legacy_test

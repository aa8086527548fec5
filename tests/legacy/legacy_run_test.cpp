// Whole runs through the C API on archives of shrunk and imploded entries:
// extraction, testing, memory targets and images, the listing's method codes,
// and the warnings for damaged entries of both methods.
#include <gtest/gtest.h>

#include <cstring>

#include "implode_encoder.h"
#include "legacy_bit_writer.h"
#include "legacy_test_data.h"
#include "run_fixture.h"
#include "shrink_encoder.h"

namespace legacy_test {
namespace {

using untorvik_test::fields;
using untorvik_test::read_file;
using untorvik_test::TestEntry;

// Copies each byte into a string of the same length, because TestEntry keeps both the original and
// the packed data as strings.
std::string as_string(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds a method 1 entry from the shrinker with its default options; `data` is the original,
// which the file must match after extraction, and `raw_data` is what goes into the archive.
TestEntry shrunk_entry(const std::string &name, const Bytes &data) {
  TestEntry e{.name = name, .data = as_string(data), .method = 1, .version_needed = 10};
  e.raw_data = as_string(shrink(data).data);
  return e;
}

// The default options give an 8 KiB dictionary and a literal tree; `implode_flags` puts the same
// options in the flags, so the headers announce the trees the data carries.
TestEntry imploded_entry(const std::string &name, const Bytes &data, const ImplodeOptions &options = {}) {
  TestEntry e{.name = name, .data = as_string(data), .method = 6, .flags = implode_flags(options),
              .version_needed = 10};
  e.raw_data = as_string(implode(data, options));
  return e;
}

// Sets the uncompressed size of the archive's only entry in both headers.
void claim_size(std::string &zip, std::uint32_t size) {
  // Writes `size` as four bytes, low byte first, at `at`.
  const auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  // Offset 22 of a local header is its uncompressed size; the local header is taken to start the
  // archive.
  put(22);
  // Offset 24 of the first central record is its uncompressed size; the first central record
  // belongs to the only entry.
  put(zip.find(std::string("PK\x01\x02", 4)) + 24);
}

// Codes of 9 bits, then five code-size increases: a fifth one is not valid.
std::string shrunk_past_13_bits() {
  // Each step sends the code-size escape, 256 then 1, in the current width, so the width goes 9,
  // 10, 11, 12, 13 and the fifth step asks for 14.
  LsbBitWriter out;
  unsigned size = 9;
  out.bits('a', size);
  for (int i = 0; i < 5; ++i) {
    out.bits(256, size);
    out.bits(1, size);
    ++size;
  }
  // Written at 13 bits; a decoder that refused the fifth escape never reaches it.
  out.bits('b', 13);
  return as_string(out.finish());
}

class LegacyRun : public untorvik_test::RunTest {};

TEST_F(LegacyRun, ExtractsShrunkAndImplodedEntriesBesideStoredOnes) {
  const Bytes text = text_like(150000, 31);
  const std::string archive = put_archive(untorvik_test::build_zip(
      {shrunk_entry("a.txt", text), imploded_entry("b.txt", text, {true, true}),
       imploded_entry("c.bin", runs(70000, 32), {false, false}), {.name = "d.txt", .data = "stored"}}));
  EXPECT_EQ(extract(archive), 4);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), as_string(text));
  EXPECT_EQ(read_file(dir / "out" / "b.txt"), as_string(text));
  EXPECT_EQ(read_file(dir / "out" / "c.bin"), as_string(runs(70000, 32)));
  EXPECT_EQ(recorder.texts(common::EntryExtracted).size(), 4u);
  // Progress of the shrunk entry: the start, then every 65,408 bytes and the end.
  std::vector<std::string> shrunk_progress;
  for (const std::string &text_message : recorder.texts(common::ExtractProgress)) {
    const auto f = fields(text_message);
    if (f[1].ends_with("a.txt")) shrunk_progress.push_back(f[3]);
  }
  EXPECT_EQ(shrunk_progress, (std::vector<std::string>{"0", "65408", "130816", "150000"}));
}

TEST_F(LegacyRun, TestModeChecksBothMethodsAndReportsATruncatedShrunkEntryAsDamaged) {
  TestEntry cut = shrunk_entry("cut.txt", text_like(30000, 33));
  // Half the shrunk stream ends the codes early, so the entry cannot fill its declared size; the
  // test expects only the two intact entries to be counted.
  cut.raw_data.resize(cut.raw_data.size() / 2);
  const std::string archive = put_archive(untorvik_test::build_zip(
      {shrunk_entry("a.txt", text_like(30000, 34)), imploded_entry("b.txt", random_bytes(5000, 35)), cut}));
  EXPECT_EQ(test(archive), 2);
  // Half the data decodes to fewer bytes than declared.
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19}));
  EXPECT_EQ(recorder.texts(common::EntryTested).size(), 2u);
}

TEST_F(LegacyRun, EntriesWithADataDescriptorTakeTheirSizeFromTheCentralRecord) {
  const Bytes text = text_like(40000, 37);
  TestEntry shrunk = shrunk_entry("s.txt", text);
  TestEntry imploded = imploded_entry("i.txt", text, {true, true});
  // With the descriptor flag set on both, the test expects both methods to stop at the declared
  // sizes with no warning.
  shrunk.data_descriptor = imploded.data_descriptor = true;
  const std::string archive = put_archive(untorvik_test::build_zip({shrunk, imploded}));
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "s.txt"), as_string(text));
  EXPECT_EQ(read_file(dir / "out" / "i.txt"), as_string(text));
}

// Field 11 of the progress messages counts the bytes whose bits the decoder
// has used when a piece fills, as a decoder taking one byte at a time would
// have taken them: 9-bit codes of one byte each, so piece k of 65,408 bytes
// (shrunk) or 32,768 bytes (imploded, raw literals) has used 9/8 of its size.
std::vector<std::string> progress_counts(const untorvik_test::Recorder &recorder) {
  std::vector<std::string> out;
  for (auto &p : recorder.texts(common::ExtractProgress)) out.push_back(fields(p)[8]);
  return out;
}

TEST_F(LegacyRun, ShrunkProgressCountsTheBytesTheCodesUsed) {
  LsbBitWriter out;
  Bytes data;
  for (int i = 0; i < 70000; ++i) {
    // The six letters in turn, so every value is a byte below 256 and each code stays a literal.
    const auto byte = static_cast<std::uint8_t>("shrink"[i % 6]);
    data.push_back(byte);
    out.bits(byte, 9);
  }
  TestEntry e{.name = "codes.bin", .data = as_string(data), .method = 1, .version_needed = 10};
  e.raw_data = as_string(out.finish());
  // 70,000 codes of 9 bits are 630,000 bits, exactly 78,750 bytes.
  ASSERT_EQ(e.raw_data.size(), 78750u);
  std::string archive = put_archive(untorvik_test::build_zip({e}));
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "codes.bin"), as_string(data));
  // The one full piece of 65,408 bytes used 65,408 × 9 / 8 = 73,584 bytes of codes; the end
  // reports the whole stream.
  EXPECT_EQ(progress_counts(recorder), (std::vector<std::string>{"0", "73584", "78750"}));
}

TEST_F(LegacyRun, ImplodedProgressCountsTheBytesTheCodesUsed) {
  const ImplodeOptions options{.dictionary_8k = true, .literal_tree = false};
  Bytes data;
  std::vector<ImplodeToken> tokens;
  for (int i = 0; i < 40000; ++i) {
    // Values from 0 to 250, picked so the input has no repeats for a match to use; every token is
    // a literal.
    const auto byte = static_cast<std::uint8_t>(i * 7919 % 251);
    data.push_back(byte);
    tokens.push_back({.literal = true, .byte = byte});
  }
  TestEntry e{.name = "raw.bin", .data = as_string(data), .method = 6, .flags = implode_flags(options),
              .version_needed = 10};
  e.raw_data = as_string(implode_tokens(tokens, options));
  // The trees take whole bytes; then each literal is a flag bit and 8 raw bits.
  const std::size_t trees = e.raw_data.size() - (9 * 40000 + 7) / 8;
  std::string archive = put_archive(untorvik_test::build_zip({e}));
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "raw.bin"), as_string(data));
  EXPECT_EQ(progress_counts(recorder),
            (std::vector<std::string>{"0", std::to_string(trees + 9 * 32768 / 8), std::to_string(e.raw_data.size())}));
}

TEST_F(LegacyRun, ListingGivesMethodCodes10And60) {
  const std::string archive = put_archive(untorvik_test::build_zip(
      {shrunk_entry("a.txt", bytes_of("shrunk shrunk shrunk")),
       imploded_entry("b.txt", bytes_of("imploded imploded"), {true, false}),
       imploded_entry("c.txt", bytes_of("imploded imploded"), {false, true})}));
  EXPECT_EQ(list(archive), 3);
  const auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 3u);
  // For these entries the listed code is the method number times ten.
  EXPECT_EQ(fields(listed[0])[9], "10");
  // The imploded entries' flag bits do not change their code.
  EXPECT_EQ(fields(listed[1])[9], "60");
  EXPECT_EQ(fields(listed[2])[9], "60");
}

TEST_F(LegacyRun, MemoryImagesOfBothMethodsExtractToMemory) {
  const std::string data = as_string(text_like(3000, 36));
  for (int method : {1, 6}) {
    const ImplodeOptions options{false, true};
    const Bytes stored = method == 1 ? shrink(text_like(3000, 36)).data : implode(text_like(3000, 36), options);
    std::string image = untorvik_test::build_memory_image(data, 0, method == 6 ? implode_flags(options) : 0);
    // Keeps the helper's 14-byte header; the test takes the method to be byte 1 and the stored
    // size bytes 6 to 9, low byte first, and puts the packed data after it.
    image.resize(14);
    image[1] = static_cast<char>(method);
    for (int i = 0; i < 4; ++i) image[6 + i] = static_cast<char>((stored.size() >> (8 * i)) & 0xFF);
    image += as_string(stored);
    // Larger than the data; the call is expected to return the 3,000 bytes it wrote.
    std::vector<char> target(4000, 0);
    EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<std::uint32_t>(image.size()), target.data(), 4000), 3000)
        << "method " << method;
    EXPECT_EQ(std::string(target.data(), 3000), data) << "method " << method;
  }
}

TEST_F(LegacyRun, ShrunkEntryPast13BitCodesIsWarning1AndTheOthersStillExtract) {
  TestEntry bad{.name = "bad.txt", .data = "ab", .method = 1, .version_needed = 10};
  bad.raw_data = shrunk_past_13_bits();
  const std::string archive =
      put_archive(untorvik_test::build_zip({bad, shrunk_entry("good.txt", bytes_of("good good good"))}));
  // Only good.txt is counted; the bad entry reports warning 1 under its own name and is not
  // reported as extracted.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{1}));
  EXPECT_EQ(fields(recorder.texts(common::WarningReport)[0])[1], "bad.txt");
  EXPECT_EQ(recorder.texts(common::EntryExtracted).size(), 1u);
  EXPECT_EQ(read_file(dir / "out" / "good.txt"), "good good good");
}

TEST_F(LegacyRun, ImplodedEntryWithABadTreeIsWarning1) {
  TestEntry bad{.name = "bad.bin", .data = "xyz", .method = 6, .version_needed = 10};
  // 64 one-bit lengths: an over-subscribed length tree.
  bad.raw_data = std::string("\x03\xF0\xF0\xF0\xF0", 5) + std::string(40, 'x');
  const std::string archive = put_archive(untorvik_test::build_zip({bad}));
  // A bad tree fails the whole entry: it is not counted and no tested message is sent.
  EXPECT_EQ(test(archive), 0);
  EXPECT_EQ(recorder.codes(common::WarningReport).front(), 1);
  EXPECT_TRUE(recorder.texts(common::EntryTested).empty());
}

TEST_F(LegacyRun, ImplodedEntryLeavingDataUnusedIsWarning2AndStillCrcChecked) {
  const Bytes data = text_like(4000, 37);
  TestEntry e = imploded_entry("part.txt", data);
  // The packed data still holds all 4,000 bytes, so the decoder reaches the claimed size with
  // input left over.
  e.data = e.data.substr(0, 1000);  // the headers claim the first 1,000 bytes
  const std::string archive = put_archive(untorvik_test::build_zip({e, {.name = "z.txt", .data = "z"}}));
  // The entry is not counted, but its file is finished and checked.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{2}));
  // The file holds exactly the claimed 1,000 bytes, so output stops at the declared size.
  EXPECT_EQ(read_file(dir / "out" / "part.txt"), e.data);
  EXPECT_EQ(recorder.texts(common::EntryExtracted).size(), 2u);
}

TEST_F(LegacyRun, ImplodedEntryClaimingAHugeSizeStopsAtItsDataAndIsWarning1) {
  const Bytes data = text_like(2000, 38);
  std::string zip = untorvik_test::build_zip({imploded_entry("huge.txt", data)});
  // A size far past what the data can give; the decoder must end at the data's end rather than
  // write toward the claim.
  claim_size(zip, 0xFFFFFF00u);
  const std::string archive = put_archive(zip);
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(recorder.codes(common::WarningReport).front(), 1);
  EXPECT_TRUE(recorder.texts(common::EntryExtracted).empty());
  const std::string written = read_file(dir / "out" / "huge.txt");
  EXPECT_EQ(written.substr(0, data.size()), as_string(data));
  // The file may run a little past the real data but must stay far below the claimed size.
  EXPECT_LT(written.size(), data.size() + 1000);
}

TEST_F(LegacyRun, OtherOldMethodsAreStillUnknown) {
  const std::string archive = put_archive(untorvik_test::build_zip(
      {{.name = "r.txt", .data = "r", .method = 3, .raw_data = "r"}, shrunk_entry("s.txt", bytes_of("s"))}));
  EXPECT_EQ(extract(archive), 1);
  // Method 3 gives warning 11 and is skipped, and the shrunk entry after it is still extracted.
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{11}));
}

}  // namespace
}  // namespace legacy_test

// Reading archives with ZIP64 records and archives whose entry count cannot
// be trusted: every central record is read however the end records count
// them, the ZIP64 blocks of central and local records give the saturated
// fields, and version 4.5 is met when ZIP64 is why it was asked for.
#include <functional>

#include "run_fixture.h"
#include "zip64_fixture.h"

namespace untorvik_test {
namespace {

// Entry i is named "f" + i and holds the digit i % 10, so f65536 holds "6".
std::vector<TestEntry> tiny_entries(int count) {
  std::vector<TestEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) entries.push_back({.name = "f" + std::to_string(i), .data = std::to_string(i % 10)});
  return entries;
}

// Finds the position of the last classic end-record signature; the two 16-bit entry counts sit 8
// and 10 bytes after it.
std::size_t end_of(const std::string &zip) { return zip.rfind("PK\x05\x06"); }

// Writes the same value into both counts (entries on this disk and in total), so only the count
// disagrees with the directory.
std::string with_classic_count(std::string zip, uint16_t count) {
  store_le(zip, end_of(zip) + 8, count, 2);
  store_le(zip, end_of(zip) + 10, count, 2);
  return zip;
}

std::vector<Zip64TestEntry> three_small() {
  return {{.name = "a", .data = "alpha", .version_needed = 20},
          {.name = "b", .data = "bee", .version_needed = 20},
          {.name = "c", .data = "sea", .version_needed = 20}};
}

// Each case is one way to count a directory, together with what list and test must both report for
// it.
struct CountCase {
  const char *label;
  std::function<std::string()> make;
  int32_t entries;    // listed and tested
  int16_t warning;    // the last warning of each run
  const char *detail; // of the count warning, when one is expected
};

// gtest prints the label instead of the bytes of the std::function.
void PrintTo(const CountCase &c, std::ostream *os) { *os << c.label; }

// In these cases warning 27, with the detail "<found> entries found, <counted> counted", appears
// when a count falls short of the records read. A saturated classic count, or a ZIP64 count that
// matches, raises none.
const CountCase count_cases[] = {
    {"ClassicCountMatches", [] { return build_zip(tiny_entries(3)); }, 3, 0, ""},
    // 65,537 entries through a 16-bit count: it wraps to 1.
    {"ClassicCountWrappedPast65535", [] { return build_zip(tiny_entries(65537)); }, 65537, 27,
     "65537 entries found, 1 counted"},
    // An old writer saturates the count and writes no ZIP64 records.
    {"ClassicCountSaturatedWithoutZip64Records",
     [] { return with_classic_count(build_zip(tiny_entries(65537)), 0xFFFF); }, 65537, 0, ""},
    {"ClassicCountBelowTheDirectory", [] { return with_classic_count(build_zip(tiny_entries(3)), 1); }, 3, 27,
     "3 entries found, 1 counted"},
    {"Zip64CountMatches", [] { return build_zip64(three_small()); }, 3, 0, ""},
    {"Zip64CountBelowTheDirectory", [] { return build_zip64(three_small(), {.zip64_count = 2}); }, 3, 27,
     "3 entries found, 2 counted"},
    // A classic count that is not saturated is taken over by the ZIP64 one.
    {"Zip64RecordWithAnExactClassicCount", [] { return build_zip64(three_small(), {.classic_count = 3}); }, 3, 0,
     ""},
};

class EntryCount : public RunTest, public testing::WithParamInterface<CountCase> {};

TEST_P(EntryCount, EveryRecordOfTheDirectoryIsReadAndADisagreeingCountReported) {
  const CountCase &c = GetParam();
  const std::string archive = put_archive(c.make());
  EXPECT_EQ(list(archive), c.entries);
  EXPECT_EQ(recorder.texts(common::EntryListed).size(), static_cast<std::size_t>(c.entries));
  // A count that disagrees is reported as a warning, not an error, and every record is still read.
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), c.warning);
  if (c.warning != 0) {
    const auto warnings = recorder.texts(common::WarningReport);
    // Exactly one warning message is expected, and its field 1 holds the detail.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(fields(warnings[0]).at(1), c.detail);
  }
  // Cleared so the test run's EntryTested messages are counted on their own.
  recorder.messages.clear();
  EXPECT_EQ(test(archive), c.entries);
  EXPECT_EQ(recorder.texts(common::EntryTested).size(), static_cast<std::size_t>(c.entries));
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  // The test run reports the same warning as the listing.
  EXPECT_EQ(Untorvik_GetLastWarning(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryCount, testing::ValuesIn(count_cases),
                         [](const auto &info) { return std::string(info.param.label); });

// The 65,537 entries are written with a wrapped classic count of 1. Extraction still writes the
// last entry, f65536, as well as the first.
TEST_F(RunTest, AllOfAWrappedCountsEntriesAreExtracted) {
  const std::string archive = put_archive(build_zip(tiny_entries(65537)));
  EXPECT_EQ(extract(archive), 65537);
  EXPECT_EQ(Untorvik_GetLastWarning(), 27);
  EXPECT_EQ(read_file(dir / "out" / "f65536"), "6");
  EXPECT_EQ(read_file(dir / "out" / "f0"), "0");
}

struct Zip64EntryCase {
  const char *label;
  Zip64TestEntry entry;
  Zip64Layout layout;
};

void PrintTo(const Zip64EntryCase &c, std::ostream *os) { *os << c.label; }

// One payload serves every case, so the listed sizes can be compared with its length.
const std::string payload = "the data of an entry whose records use ZIP64\n";

// Each case saturates a different set of fields. The entry is stored, so both listed sizes equal
// the payload's length whichever record holds them.
const Zip64EntryCase zip64_entry_cases[] = {
    {"CentralSizes", {.name = "z", .data = payload, .central_sizes = true}, {}},
    {"CentralOffset", {.name = "z", .data = payload, .central_offset = true}, {}},
    {"CentralDisk", {.name = "z", .data = payload, .central_disk = true}, {}},
    {"CentralSizesOffsetAndDisk",
     {.name = "z", .data = payload, .central_sizes = true, .central_offset = true, .central_disk = true},
     {}},
    {"LocalSizes", {.name = "z", .data = payload, .central_sizes = true, .local_sizes = true}, {}},
    // A writer streaming to a pipe: saturated local sizes whose block holds
    // zeros, and the real values in a 24-byte data descriptor.
    {"LocalBlockOfZerosAndA24ByteDescriptor",
     {.name = "z", .data = payload, .central_sizes = true, .local_sizes = true, .data_descriptor = true},
     {}},
    {"Zip64DescriptorWithoutLocalBlock",
     {.name = "z", .data = payload, .version_needed = 20, .data_descriptor = true},
     {}},
    // Version 4.5 shown by the local block alone, the central record holding
    // every field in full.
    {"VersionShownByTheLocalBlockOnly", {.name = "z", .data = payload, .local_block_only = true}, {}},
    {"ClassicEndRecordOnly", {.name = "z", .data = payload, .central_sizes = true}, {.end_record = false}},
    // Bytes before the archive: every offset is short by their length.
    {"Preamble",
     {.name = "z", .data = payload, .central_sizes = true, .central_offset = true},
     {.preamble = std::string(1000, 'p')}},
};

class Zip64Entry : public RunTest, public testing::WithParamInterface<Zip64EntryCase> {};

TEST_P(Zip64Entry, IsListedTestedAndExtractedWithTheValuesOfItsZip64Records) {
  const Zip64EntryCase &c = GetParam();
  // The plain entry comes first, so the ZIP64 entry's real offset is not zero and a wrong offset
  // taken from its block would show.
  const std::string archive =
      put_archive(build_zip64({{.name = "plain", .data = "plain data", .version_needed = 20}, c.entry}, c.layout));
  EXPECT_EQ(list(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  const auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 2u);
  // Fields 3 and 4, the original and compressed sizes, are equal for stored data.
  EXPECT_EQ(fields(listed[1]).at(3), std::to_string(payload.size()));
  EXPECT_EQ(fields(listed[1]).at(4), std::to_string(payload.size()));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  Untorvik_Initialise();
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "z"), payload);
  EXPECT_EQ(read_file(dir / "out" / "plain"), "plain data");
}

INSTANTIATE_TEST_SUITE_P(Cases, Zip64Entry, testing::ValuesIn(zip64_entry_cases),
                         [](const auto &info) { return std::string(info.param.label); });

struct VersionCase {
  const char *label;
  Zip64TestEntry entry;
  bool extracted;
};

void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.label; }

// Version 4.5 is accepted only with a ZIP64 block in the central or local record. Version 4.6, or
// 2.7 even with a block, is refused with warning 24 and no file written.
const VersionCase version_cases[] = {
    {"Version45WithCentralBlock", {.name = "z", .data = "z", .version_needed = 45, .central_offset = true}, true},
    {"Version45WithLocalBlock", {.name = "z", .data = "z", .version_needed = 45, .local_block_only = true}, true},
    {"Version45WithoutZip64", {.name = "z", .data = "z", .version_needed = 45}, false},
    {"Version46WithCentralBlock", {.name = "z", .data = "z", .version_needed = 46, .central_offset = true}, false},
    {"Version27WithCentralBlock", {.name = "z", .data = "z", .version_needed = 27, .central_offset = true}, false},
};

class VersionNeeded : public RunTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionNeeded, Version45IsMetOnlyWhenTheEntryUsesZip64) {
  const VersionCase &c = GetParam();
  const std::string archive = put_archive(build_zip64({c.entry}));
  EXPECT_EQ(extract(archive), c.extracted ? 1 : 0);
  EXPECT_EQ(std::filesystem::exists(dir / "out" / "z"), c.extracted);
  EXPECT_EQ(Untorvik_GetLastWarning(), c.extracted ? 0 : 24);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionNeeded, testing::ValuesIn(version_cases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(RunTest, SizesPast4GiBAreListedInFull) {
  std::string block;
  // Builds two 8-byte little-endian values in the format's order: 5 GiB uncompressed (5 << 30 =
  // 5,368,709,120) and 4 compressed.
  for (uint64_t v : {uint64_t{5} << 30, uint64_t{4}}) {
    for (int i = 0; i < 8; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // The 4 bytes of stored data match the compressed size in the block; only the central sizes are
  // saturated.
  const std::string archive =
      put_archive(build_zip64({{.name = "big", .data = "data", .central_sizes = true, .central_block = block}}));
  EXPECT_EQ(list(archive), 1);
  const auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(fields(listed[0]).at(3), "5368709120");
  EXPECT_EQ(fields(listed[0]).at(4), "4");
  // 4 bytes out of 5,368,709,120 gives a saving that rounds to 100 percent.
  EXPECT_EQ(fields(listed[0]).at(5), "100");
}

// The memory target's capacity is 32-bit: an entry of 5 GiB is refused with
// error 50 before anything is decoded into it.
TEST_F(RunTest, AnEntryPast4GiBIsRefusedByTheMemoryTarget) {
  std::string block;
  for (uint64_t v : {uint64_t{5} << 30, uint64_t{4}}) {
    for (int i = 0; i < 8; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // Both records carry the 5 GiB size, so the local header agrees with the central one.
  const std::string archive = put_archive(build_zip64(
      {{.name = "big", .data = "data", .central_sizes = true, .local_sizes = true, .central_block = block,
        .local_block = block}}));
  // The buffer is filled with 'T' so any byte written into it would show.
  std::string target(64, 'T');
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_ToMemory(target.data(), static_cast<uint32_t>(target.size()));
  // Untorvik returns 0 entries written, and the error is 50.
  EXPECT_EQ(Untorvik(), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 50);
  EXPECT_EQ(target, std::string(64, 'T'));
}

TEST_F(RunTest, AZip64BlockShorterThanItsSaturatedFieldsLeavesTheEntryOutWithWarning28) {
  // The 8-byte block holds only one of the two saturated sizes.
  const std::string archive = put_archive(build_zip64(
      {{.name = "short", .data = "data", .central_sizes = true, .central_block = std::string(8, '\0')},
       {.name = "fine", .data = "fine", .version_needed = 20}}));
  // The short-block entry is left out of both listing and extraction while the other entry is
  // kept, with warning 28 reported once per run.
  EXPECT_EQ(list(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), std::vector<int>{28});
  recorder.messages.clear();
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), std::vector<int>{28});
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "short"));
  EXPECT_EQ(read_file(dir / "out" / "fine"), "fine");
}

}  // namespace
}  // namespace untorvik_test

// What extraction must never lose or invent: entry names that differ only in
// letter case, entries that decode to more or fewer bytes than declared,
// entries sharing their data, and existing files replaced by damaged or
// unfinished data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "platform/write_faults.h"
#include "run_fixture.h"

namespace untorvik_test {
namespace {

namespace fs = std::filesystem;

// Signatures of the ZIP local header, central directory record and end of central directory
// record, as 32-bit values.
constexpr uint32_t local_signature = 0x04034B50;
constexpr uint32_t central_signature = 0x02014B50;
constexpr uint32_t end_signature = 0x06054B50;

// Reads four bytes at `at` through memcpy, so an unaligned offset is fine; the bytes are taken in
// the host's byte order.
uint32_t load32(const std::string &s, std::size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
void store32(std::string &s, std::size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }
void store16(std::string &s, std::size_t at, uint16_t v) { std::memcpy(s.data() + at, &v, 2); }

// Offsets of every record with `signature`, in file order.
std::vector<std::size_t> records(const std::string &zip, uint32_t signature) {
  // Every byte offset is tried, so a record is found wherever its four signature bytes appear.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + 4 <= zip.size(); ++i)
    if (load32(zip, i) == signature) at.push_back(i);
  return at;
}

// Makes every header of the entry at `index` declare `size` original bytes.
void declare_size(std::string &zip, std::size_t index, uint32_t size) {
  // Offset 22 of a local header and offset 24 of a central record hold the uncompressed size; at()
  // throws std::out_of_range when there are fewer than index + 1 records.
  store32(zip, records(zip, local_signature).at(index) + 22, size);
  store32(zip, records(zip, central_signature).at(index) + 24, size);
}

// The archive with its central directory replaced by `central` (records in
// order) and the end record counting them.
std::string with_central_directory(const std::string &zip, const std::vector<std::string> &central) {
  // Everything before the first central record, the local headers and their data, is kept as it
  // is.
  const std::size_t first = records(zip, central_signature).front();
  std::string out = zip.substr(0, first);
  std::string directory;
  for (const auto &record : central) directory += record;
  out += directory;
  // The end record runs from the last end signature to the end of the archive; its entry counts at
  // 8 and 10, directory size at 12 and directory offset at 16 are rewritten, so four records given
  // here yield counts of 4.
  std::string end = zip.substr(records(zip, end_signature).back());
  store16(end, 8, static_cast<uint16_t>(central.size()));
  store16(end, 10, static_cast<uint16_t>(central.size()));
  store32(end, 12, static_cast<uint32_t>(directory.size()));
  store32(end, 16, static_cast<uint32_t>(first));
  return out + end;
}

// The central records of `zip`, each as its bytes.
std::vector<std::string> central_records(const std::string &zip) {
  std::vector<std::size_t> at = records(zip, central_signature);
  // The end record's offset closes the list, so each central record spans up to the next record,
  // and the last one up to the end record.
  at.push_back(records(zip, end_signature).back());
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < at.size(); ++i) out.push_back(zip.substr(at[i], at[i + 1] - at[i]));
  return out;
}

// Only the first byte of the name changes, so the name's length and the local header offset stay
// and the copy points at the same data; "a.bin" with 'b' becomes "b.bin".
std::string rename_record(std::string record, char first_letter) {
  record[46] = first_letter;  // the name follows the 46 fixed bytes
  return record;
}

// Collects the names in folder that start with "~ut", which every replacing test requires to be
// gone when extraction ends.
std::vector<std::string> leftovers(const fs::path &folder) {
  std::vector<std::string> names;
  for (auto &e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name.rfind("~ut", 0) == 0) names.push_back(name);
  }
  return names;
}

class NothingLost : public RunTest {};

// The four names differ only in letter case; with structure restored, all four must be written as
// separate files and no overwrite prompt may be raised.
TEST_F(NothingLost, NamesDifferingOnlyInLetterCaseAreDifferentFiles) {
  std::string archive = put_archive(build_zip({{.name = "inc/xt_CONNMARK.h", .data = "upper"},
                                               {.name = "inc/xt_connmark.h", .data = "lower", .method = 8},
                                               {.name = "Dir/a", .data = "1"},
                                               {.name = "dir/a", .data = "2"}}));
  Untorvik_RestoreStructure(1);
  EXPECT_EQ(extract(archive), 4);
  EXPECT_TRUE(recorder.texts(common::OverwritePrompt).empty());
  EXPECT_EQ(read_file(dir / "out" / "inc" / "xt_CONNMARK.h"), "upper");
  EXPECT_EQ(read_file(dir / "out" / "inc" / "xt_connmark.h"), "lower");
  EXPECT_EQ(read_file(dir / "out" / "Dir" / "a"), "1");
  EXPECT_EQ(read_file(dir / "out" / "dir" / "a"), "2");
}

// README exists but the entry is "readme", so it is written beside it without a prompt; only
// NOTES, an exact match, prompts, and the reply 2 leaves the old notes and a count of 1.
TEST_F(NothingLost, AnExistingFileIsTheSameFileOnlyWithExactlyItsName) {
  std::string archive = put_archive(build_zip({{.name = "readme", .data = "entry"}, {.name = "NOTES", .data = "n"}}));
  out_folder();
  write_file(dir / "out" / "README", "user's file");
  write_file(dir / "out" / "NOTES", "old notes");
  recorder.reply = [](int kind, const std::string &) -> int16_t { return kind == common::OverwritePrompt ? 2 : 0; };
  EXPECT_EQ(extract(archive), 1);
  auto prompts = recorder.texts(common::OverwritePrompt);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("NOTES"), std::string::npos);
  EXPECT_EQ(read_file(dir / "out" / "README"), "user's file");
  EXPECT_EQ(read_file(dir / "out" / "readme"), "entry");
  EXPECT_EQ(read_file(dir / "out" / "NOTES"), "old notes");
}

// The folder is created as "Target" but given as "TARGET", and the file must go into the existing
// folder rather than a new one.
TEST_F(NothingLost, TheDestinationGivenInAnotherLetterCaseIsStillFound) {
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = "A"}}));
  fs::create_directories(dir / "Target");
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_ExtractTo((dir / "TARGET").string().c_str());
  EXPECT_EQ(Untorvik(), 1);
  EXPECT_EQ(read_file(dir / "Target" / "a.txt"), "A");
  EXPECT_FALSE(fs::exists(dir / "TARGET"));
}

// 'z' bytes with a 'y' at every 97th offset from 0, so the first 40 bytes read one 'y' followed by
// 39 'z'.
std::string repeated(std::size_t size) {
  std::string s(size, 'z');
  for (std::size_t i = 0; i < size; i += 97) s[i] = 'y';
  return s;
}

struct SizeCase {
  const char *label;
  uint16_t method;
  std::size_t real_size;
  uint32_t declared;
  bool data_descriptor;
};

class DeclaredSize : public NothingLost, public testing::WithParamInterface<SizeCase> {};

// The CRC in the headers is that of the real data, so only the sizes tell.
TEST_P(DeclaredSize, AnEntryThatDecodesToAnotherSizeIsDamaged) {
  const SizeCase &c = GetParam();
  std::string zip = build_zip({{.name = "lie", .data = repeated(c.real_size), .method = c.method,
                                .data_descriptor = c.data_descriptor},
                               {.name = "fine", .data = "ok"}});
  declare_size(zip, 0, c.declared);
  std::string archive = put_archive(zip);
  // Only "fine" counts: the lying entry gives the single warning 19, and only one entry reaches
  // the tested report.
  EXPECT_EQ(test(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19}));
  EXPECT_EQ(recorder.texts(common::EntryTested).size(), 1u);

  recorder.messages.clear();
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19}));
  // Never more than declared reaches the disk.
  EXPECT_LE(fs::file_size(dir / "out" / "lie"), std::min<std::size_t>(c.declared, c.real_size));
  EXPECT_EQ(read_file(dir / "out" / "fine"), "ok");
}

// Two stored and three deflated cases, some larger than declared and some smaller;
// "DeflatedExpandsFarPastTen" decodes 262150 bytes against a declared 10, so at most 10 bytes may
// reach the disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredSize,
    testing::Values(SizeCase{"DeflatedExpandsFarPastTen", 8, 262150, 10, false},
                    SizeCase{"DeflatedShortOfItsSize", 8, 5000, 5001, false},
                    SizeCase{"DeflatedWithDescriptorLongerThanCentral", 8, 70000, 65536, true},
                    SizeCase{"StoredLongerThanDeclared", 0, 3000, 100, false},
                    SizeCase{"StoredShorterThanDeclared", 0, 100, 3000, false}),
    [](const auto &info) { return std::string(info.param.label); });

// 100000 decoded bytes declared as 40: the run returns 40 with warning 19, and the target's first
// 40 bytes are the 'y' at offset 0 and 39 'z'.
TEST_F(NothingLost, AMemoryTargetReceivesNoMoreThanTheDeclaredSize) {
  std::string zip = build_zip({{.name = "lie", .data = repeated(100000), .method = 8}});
  declare_size(zip, 0, 40);
  std::string archive = put_archive(zip);
  std::string target(1000, '\x55');
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_ToMemory(target.data(), static_cast<uint32_t>(target.size()));
  EXPECT_EQ(Untorvik(), 40);
  EXPECT_EQ(Untorvik_GetLastWarning(), 19);
  std::string expected(40, 'z');
  expected[0] = 'y';
  EXPECT_EQ(target.substr(0, 40), expected);
}

TEST_F(NothingLost, EntriesPointingAtTheSameDataAreRefusedEverywhere) {
  std::string zip = build_zip({{.name = "a.bin", .data = repeated(50000), .method = 8}, {.name = "z", .data = "z"}});
  std::vector<std::string> central = central_records(zip);
  // Three more names for the first entry's data: the known bomb's shape.
  std::string archive = put_archive(with_central_directory(
      zip, {central[0], rename_record(central[0], 'b'), rename_record(central[0], 'c'), central[1]}));

  // The three names sharing one entry's data, "a.bin" included, each raise warning 19 and are left
  // out, so only "z" is listed and counted.
  EXPECT_EQ(list(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19, 19, 19}));
  ASSERT_EQ(recorder.texts(common::EntryListed).size(), 1u);
  EXPECT_EQ(fields(recorder.texts(common::EntryListed)[0])[2], "z");

  recorder.messages.clear();
  EXPECT_EQ(test(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19, 19, 19}));
  EXPECT_TRUE(recorder.texts(common::TestProgress).size() <= 2u);  // only "z" is decoded

  recorder.messages.clear();
  EXPECT_EQ(extract(archive), 1);
  EXPECT_FALSE(fs::exists(dir / "out" / "a.bin"));
  EXPECT_FALSE(fs::exists(dir / "out" / "b.bin"));
  EXPECT_EQ(read_file(dir / "out" / "z"), "z");
}

TEST_F(NothingLost, AnEntryWhoseDataSwallowsTheNextOneIsRefusedWithIt) {
  // The first entry's compressed size reaches over the second's header: the
  // overlapping bomb quotes later entries inside earlier ones.
  std::string zip = build_zip({{.name = "a", .data = "first"}, {.name = "b", .data = "second"},
                               {.name = "c", .data = "third"}});
  // Offset 20 of the first central record is its compressed size; 40 bytes reach over the second
  // entry's local header, and two warnings 19 mean "a" and "b" are both refused, leaving "c" as
  // the only tested entry.
  store32(zip, records(zip, central_signature)[0] + 20, 40);
  EXPECT_EQ(test(put_archive(zip)), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{19, 19}));
  ASSERT_EQ(recorder.texts(common::EntryTested).size(), 1u);
}

// Three empty entries, one of them a folder, sit side by side; all three are listed and no warning
// is raised.
TEST_F(NothingLost, ZeroLengthEntriesSideBySideDoNotOverlap) {
  std::string archive = put_archive(build_zip({{.name = "e1", .data = ""}, {.name = "d/", .data = ""},
                                               {.name = "e2", .data = ""}}));
  EXPECT_EQ(list(archive), 3);
  EXPECT_TRUE(recorder.codes(common::WarningReport).empty());
}

struct DamageCase {
  const char *label;
  TestEntry entry;
  uint32_t declared;  // 0: as built
  int warning;
};

class ReplacingDamaged : public NothingLost, public testing::WithParamInterface<DamageCase> {};

// An existing "f" holds "precious" before the damaged entry is extracted over it, and it must
// still hold that afterwards, with no "~ut" file left behind.
TEST_P(ReplacingDamaged, AnExistingFileIsKeptWhenTheNewDataIsDamaged) {
  std::string zip = build_zip({GetParam().entry});
  if (GetParam().declared) declare_size(zip, 0, GetParam().declared);
  std::string archive = put_archive(zip);
  out_folder();
  write_file(dir / "out" / "f", "precious");
  Untorvik_Overwrite(11);
  extract(archive);
  EXPECT_EQ(Untorvik_GetLastWarning(), GetParam().warning);
  EXPECT_EQ(read_file(dir / "out" / "f"), "precious");
  EXPECT_TRUE(leftovers(dir / "out").empty());
}

// raw_data replaces the entry's compressed bytes, wrong_crc is passed to the builder, and the
// third case decodes 90000 bytes against a declared 12; the cases expect warnings 21, 15 and 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacingDamaged,
    testing::Values(
        DamageCase{"BadDeflateData", {.name = "f", .data = "x", .method = 8, .raw_data = std::string("\x07\0\0", 3)},
                   0, 21},
        DamageCase{"WrongCrc", {.name = "f", .data = "damaged", .wrong_crc = true}, 0, 15},
        DamageCase{"LongerThanDeclared", {.name = "f", .data = repeated(90000), .method = 8}, 12, 19}),
    [](const auto &info) { return std::string(info.param.label); });

// After replacement the file holds the new data and keeps the 0750 permissions the old file had.
TEST_F(NothingLost, AReplacedFileKeepsItsModesAndTakesTheNewData) {
  std::string archive = put_archive(build_zip({{.name = "tool.sh", .data = "new script", .method = 8}}));
  out_folder();
  write_file(dir / "out" / "tool.sh", "old");
  fs::permissions(dir / "out" / "tool.sh", fs::perms(0750));
  Untorvik_Overwrite(11);
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "tool.sh"), "new script");
  EXPECT_EQ(fs::status(dir / "out" / "tool.sh").permissions(), fs::perms(0750));
  EXPECT_TRUE(leftovers(dir / "out").empty());
}

// The reply 255 to the third progress message stops the run: it returns 0, raises error 255, and
// the old "big" must stay with no "~ut" file.
TEST_F(NothingLost, AbortWhileReplacingLeavesTheOldFileAndNoTemporary) {
  std::string archive = put_archive(build_zip({{.name = "big", .data = repeated(200000)}}));
  out_folder();
  write_file(dir / "out" / "big", "old");
  Untorvik_Overwrite(11);
  int progress = 0;
  recorder.reply = [&](int kind, const std::string &) -> int16_t {
    return (kind == common::ExtractProgress && ++progress == 3) ? 255 : 0;
  };
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 255);
  EXPECT_EQ(read_file(dir / "out" / "big"), "old");
  EXPECT_TRUE(leftovers(dir / "out").empty());
}

TEST_F(NothingLost, AFullDiskWhileReplacingLeavesTheOldFileAndNoTemporary) {
  std::string archive = put_archive(build_zip({{.name = "big", .data = repeated(300000), .method = 8}}));
  out_folder();
  write_file(dir / "out" / "big", "old");
  Untorvik_Overwrite(11);
  // Writes are capped at 100000 bytes while 300000 are to be written; the cap is cleared right
  // after the run so it cannot reach later tests, and error 50 is expected.
  platform::set_write_limit(100000);
  int32_t result = extract(archive);
  platform::clear_write_faults();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Untorvik_GetLastError(), 50);
  EXPECT_EQ(read_file(dir / "out" / "big"), "old");
  EXPECT_TRUE(leftovers(dir / "out").empty());
}

}  // namespace
}  // namespace untorvik_test

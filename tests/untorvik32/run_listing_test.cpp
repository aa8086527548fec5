// The listing run (view mode): one EntryListed message per selected entry with
// the folder/name split, sizes, rounded saving, date, method code, flags,
// versions and the first extra block.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace untorvik_test {
namespace {

// The fixture adds listed_fields, which builds a one-entry archive, lists it and splits the single
// EntryListed text at "|". The tests below index field 0 as the archive path, 1 and 2 as folder
// and name, 3 and 4 as original and compressed sizes, 5 as the saving and 9 as the method code.
class ListingRun : public RunTest {
 protected:
  // The fields of the only EntryListed message after listing `entries`.
  std::vector<std::string> listed_fields(const TestEntry &entry) {
    // Clearing first matters because one test calls this twice, and the second call must see only
    // its own EntryListed message.
    recorder.messages.clear();
    std::string archive = put_archive(build_zip({entry}));
    EXPECT_EQ(list(archive), 1);
    auto listed = recorder.texts(common::EntryListed);
    EXPECT_EQ(listed.size(), 1u);
    // The EXPECTs above do not stop the test, so an empty result keeps callers from indexing a
    // missing message; callers check the size before reading fields.
    return listed.empty() ? std::vector<std::string>{} : fields(listed[0]);
  }
};

TEST_F(ListingRun, ComposesEveryFieldOfAPlainEntry) {
  TestEntry e{.name = "docs/read.me", .data = std::string(1000, 'a'), .method = 8, .flags = 2,
              .date_time = 0x2E657380, .external_attributes = 0x21, .internal_attributes = 1,
              .version_made_by = 20, .version_needed = 20};
  std::string archive = put_archive(build_zip({e}));
  ASSERT_EQ(list(archive), 1);
  auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 1u);
  std::string compressed = std::to_string(deflate_raw(e.data).size());
  // The documented saving for an original of 1,000 bytes, rounded to whole percent.
  int c = static_cast<int>(deflate_raw(e.data).size());
  // The saving is worked in tenths of a percent and then rounded. For a hypothetical c of 12
  // bytes, (500 + 1,000,000 − 12,000) / 1000 = 988, and (988 + 5) / 10 = 99.
  int saving = ((500 + 1000 * 1000 - 1000 * c) / 1000 + 5) / 10;
  char crc[9];
  std::snprintf(crc, sizeof crc, "%.8x", crc_of(e.data));
  std::string path = archive;
  // The first field is the archive path with its slashes turned to backslashes.
  std::replace(path.begin(), path.end(), '/', '\\');
  // The attribute 0x21 appears in decimal as 33, and method 8 with flag 2 as code 81. With no
  // extra field, the last three fields are 0, 0 and empty.
  EXPECT_EQ(listed[0], path + "|docs|read.me|1000|" + compressed + "|" + std::to_string(saving) +
                           "|2003-03-05|14:28:00|33|81|0|" + crc + "|0|2.0|2.0|0|0||");
}

TEST_F(ListingRun, SplitsFolderAndNameOfStoredPaths) {
  auto top = listed_fields({.name = "read.me", .data = "x"});
  ASSERT_GE(top.size(), 3u);
  // A name with no slash has an empty folder part.
  EXPECT_EQ(top[1], "");
  EXPECT_EQ(top[2], "read.me");
  // A folder entry ending in a slash keeps it, as a backslash, in the folder field and leaves the
  // name empty.
  auto folder = listed_fields({.name = "docs/", .data = "", .external_attributes = 0x10});
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder[1], "docs\\");
  EXPECT_EQ(folder[2], "");
}

struct MethodCase {
  uint16_t method;
  uint16_t flags;
  const char *code;
};

class ListingMethod : public ListingRun, public testing::WithParamInterface<MethodCase> {};

TEST_P(ListingMethod, ShowsTheMethodCode) {
  // raw_data makes the stored bytes the same for every method, so the listing never has to decode
  // them and only the method and flags vary.
  auto f = listed_fields({.name = "m.bin", .data = "data", .method = GetParam().method, .flags = GetParam().flags,
                          .raw_data = "data"});
  ASSERT_GE(f.size(), 11u);
  EXPECT_EQ(f[9], GetParam().code);
}

// Method 8 gets a second digit from flag bits 1 and 2 (flags 2, 4 and 6 give 81, 82 and 83).
// Methods 1 and 6 get a 0 after them, and methods 9 and 12 are both shown as 255.
INSTANTIATE_TEST_SUITE_P(Codes, ListingMethod,
                         testing::Values(MethodCase{0, 0, "0"}, MethodCase{1, 0, "10"}, MethodCase{6, 0, "60"},
                                         MethodCase{8, 0, "80"}, MethodCase{8, 2, "81"}, MethodCase{8, 4, "82"},
                                         MethodCase{8, 6, "83"}, MethodCase{9, 0, "255"},
                                         MethodCase{12, 0, "255"}));

TEST_F(ListingRun, EncryptedEntryIsListedWithTheSavingOfItsData) {
  // Flag bit 0 is set and 524 bytes are stored, and the listing shows 524 as the compressed size.
  // Yet the expected saving of 49 is what the rounding formula gives for 512 bytes of 1000 ((488 +
  // 5) / 10), whereas 524 would give 48. Field 10 shows the flag as 1.
  auto f = listed_fields({.name = "e.bin", .data = std::string(1000, 'q'), .flags = 1,
                          .raw_data = std::string(524, 'r')});
  ASSERT_GE(f.size(), 12u);
  EXPECT_EQ(f[4], "524");
  EXPECT_EQ(f[5], "49");
  EXPECT_EQ(f[10], "1");
}

TEST_F(ListingRun, CopiesTheFirstExtraBlock) {
  std::string extra("\x55\x54\x05\x00\x01\x02\x03\x04\x05\x0a\x00\x00\x00", 13);
  auto f = listed_fields({.name = "x", .data = "y", .extra = extra});
  // The raw text is compared because fields drops a trailing empty piece and the copied block data
  // may hold any byte.
  std::string raw = recorder.texts(common::EntryListed)[0];
  // The expected tail is the first block's id and length in decimal, then its five data bytes; the
  // four bytes that follow them in the extra field do not appear.
  std::string tail = std::string("|21589|5|") + std::string("\x01\x02\x03\x04\x05", 5) + "|";
  ASSERT_GE(raw.size(), tail.size());
  EXPECT_EQ(raw.substr(raw.size() - tail.size()), tail);
}

TEST_F(ListingRun, ExtraBlockClaimingTooMuchCopiesOnlyWhatIsThere) {
  std::string extra("\x01\x00\xff\x00\x61\x62", 6);
  listed_fields({.name = "x", .data = "y", .extra = extra});
  std::string raw = recorder.texts(common::EntryListed)[0];
  // The declared length is shown as given, 255, but only the two bytes actually present are
  // copied.
  EXPECT_EQ(raw.substr(raw.size() - 10), "|1|255|ab|");
}

TEST_F(ListingRun, NamePatternsMatchTheNamePartInViewMode) {
  std::string archive = put_archive(build_zip({{.name = "sub/a.txt", .data = "1"}, {.name = "b.txt", .data = "2"},
                                               {.name = "c.doc", .data = "3"}}));
  // Patterns are separated by "|" and compared with the name part only, so "sub/a.txt" matches
  // "a.txt" while b.txt matches neither pattern.
  Untorvik_Include("a.txt|*.doc");
  EXPECT_EQ(list(archive), 2);
  auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(fields(listed[0])[2], "a.txt");
  EXPECT_EQ(fields(listed[1])[2], "c.doc");
}

TEST_F(ListingRun, ExcludeListFileLeavesEntriesOut) {
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = "1"}, {.name = "b.txt", .data = "2"}}));
  // The list file has CRLF line ends, and its "b.*" line leaves b.txt out, so one entry of two is
  // listed.
  write_file(dir / "ex.lst", "; leave out\r\nb.*\r\n");
  Untorvik_ExcludeListFile((dir / "ex.lst").string().c_str());
  EXPECT_EQ(list(archive), 1);
  EXPECT_EQ(fields(recorder.texts(common::EntryListed)[0])[2], "a.txt");
}

TEST_F(ListingRun, OnlyAWindowHandleReceivesTheWholeText) {
  platform::ScriptedUi ui;
  // With no callback installed, the text goes to the window handle set next.
  Untorvik_InstallCallback(nullptr);
  int window = 0;
  Untorvik_SetWindowHandle(&window);
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = "1"}}));
  EXPECT_EQ(list(archive), 1);
  // The handle is cleared before the checks so the address of a local variable is not left behind
  // after the test.
  Untorvik_SetWindowHandle(nullptr);
  ASSERT_FALSE(ui.window_texts().empty());
  EXPECT_EQ(ui.window_texts()[0].second.rfind("1| 21|", 0), 0u);
  EXPECT_GT(ui.pump_count(), 0);
}

TEST_F(ListingRun, OptionsAreResetAfterTheRunButTheCallbackStays) {
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = "1"}}));
  // The value 12 is set only to show that the run drops it: the next Untorvik_Overwrite call
  // returns the value in force, which is back to 10 after the run.
  Untorvik_Overwrite(12);
  list(archive);
  EXPECT_EQ(Untorvik_Overwrite(13), 10);
  EXPECT_EQ(Untorvik_View(0), 0);
  // Not set again: the run has no archive name.
  EXPECT_EQ(Untorvik(), -1);
  // The callback installed by the recorder survives the reset, so a second listing still adds
  // messages.
  std::size_t before = recorder.messages.size();
  list(archive);
  EXPECT_GT(recorder.messages.size(), before);
}

}  // namespace
}  // namespace untorvik_test

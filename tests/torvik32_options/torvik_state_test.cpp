// The option record behind the exports: what the reset sets and keeps, the
// selection-option flag, the store list and the directory-entry rule.
#include <gtest/gtest.h>

#include "platform/scripted_ui.h"
#include "torvik32.h"
#include "torvik_state.h"

namespace {

class TorvikState_ : public ::testing::Test {
 protected:
  void SetUp() override { Torvik_Initialise(); }
  // Bound when the fixture is built, before SetUp runs. Because it refers to the state itself,
  // checks still see the reset and every later call.
  TorvikState &s = torvik_state();
};

TEST_F(TorvikState_, SaveStructureZeroSwitchesDirectoryEntriesOff) {
  Torvik_IncludeDirectoryEntries(1);
  Torvik_IncludeEmptyDirectoryEntries(1);
  ASSERT_TRUE(s.include_directory_entries && s.include_empty_directory_entries);
  // SaveStructure(0) answers 0 and switches both directory-entry flags off.
  EXPECT_EQ(Torvik_SaveStructure(0), 0);
  EXPECT_FALSE(s.include_directory_entries);
  EXPECT_FALSE(s.include_empty_directory_entries);
}

struct SelectionCase {
  const char *name;
  // A lambda with no captures, used as a plain function pointer.
  void (*call)();
  bool sets_flag;
};

class SelectionFlag : public TorvikState_, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionFlag, IsSetOnlyByTheSelectionSetters) {
  // SetUp's reset must leave the flag clear, or no case can tell which setter set it.
  ASSERT_FALSE(s.selection_option);
  GetParam().call();
  EXPECT_EQ(s.selection_option, GetParam().sets_flag) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionFlag,
    ::testing::Values(SelectionCase{"Recurse", [] { Torvik_Recurse(1); }, true},
                      SelectionCase{"Delete", [] { Torvik_Delete(1); }, true},
                      SelectionCase{"Include", [] { Torvik_Include("*.c"); }, true},
                      SelectionCase{"IncludeEmpty", [] { Torvik_Include(""); }, true},
                      SelectionCase{"SetCompressionLevel", [] { Torvik_SetCompressionLevel(3); }, true},
                      SelectionCase{"Store", [] { Torvik_Store("|Z|"); }, true},
                      SelectionCase{"Move", [] { Torvik_Move(1); }, false},
                      SelectionCase{"SaveAttributes", [] { Torvik_SaveAttributes(3); }, false},
                      SelectionCase{"SetArchiveDate", [] { Torvik_SetArchiveDate(2); }, false},
                      SelectionCase{"IncludeEmptyDirectoryEntries", [] { Torvik_IncludeEmptyDirectoryEntries(1); }, false},
                      SelectionCase{"IncludeFilesNewer", [] { Torvik_IncludeFilesNewer("2003-01-01"); }, false},
                      SelectionCase{"BuildSFX", [] { Torvik_BuildSFX(1); }, false},
                      SelectionCase{"DisplayComment", [] { Torvik_DisplayComment(1); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TorvikState_, ResetKeepsTemporaryFolderKeepCompatibleHandlesAndCallback) {
  int window = 0;
  auto cb = [](int32_t, int32_t, const char *) -> int16_t { return 0; };
  Torvik_InstallCallback(cb);
  Torvik_SetWindowHandle(&window);
  Torvik_SetParentWindowHandle(&window);
  Torvik_KeepCompatible(0);
  Torvik_SetTempDrive("C:\\t");
  Torvik_Comment("note");
  Torvik_FromMemory(&window, 4);
  Torvik_Initialise();
  // The cast gives the lambda the stored pointer type so the two can be compared.
  EXPECT_EQ(s.slots.callback, static_cast<common::MessageCallback>(cb));
  EXPECT_EQ(s.slots.window, &window);
  EXPECT_EQ(s.slots.parent_window, &window);
  EXPECT_TRUE(s.keep_compatible);
  // The reset keeps the folder, which holds the trailing backslash added when it was set.
  EXPECT_EQ(s.temp_drive, "C:\\t\\");
  EXPECT_TRUE(s.comment.empty());
  EXPECT_EQ(s.comment_length, 0);
  EXPECT_EQ(s.memory_input, nullptr);
  Torvik_SetTempDrive("");
}

TEST_F(TorvikState_, CommentLengthIsKept) {
  Torvik_Comment("twelve bytes");
  // "twelve bytes" has 12 characters.
  EXPECT_EQ(s.comment_length, 12);
  Torvik_Comment("");
  EXPECT_EQ(s.comment_length, 0);
  EXPECT_TRUE(s.comment.empty());
}

TEST_F(TorvikState_, DateFilterIsStoredAsDosDateAtMidnight) {
  ASSERT_EQ(Torvik_IncludeFilesNewer("2003-01-31"), 1);
  // DOS date in the upper 16 bits with zero time, meaning midnight: 2003 - 1980 = 23 shifted to
  // bit 25, January shifted to bit 21, and day 31 shifted to bit 16.
  EXPECT_EQ(s.include_files_newer, ((2003u - 1980u) << 25) | (1u << 21) | (31u << 16));
  ASSERT_EQ(Torvik_IncludeFilesOlder("1900-1-1"), 1);
  // Years before 1980 wrap modulo 128 in the 7-bit field.
  EXPECT_EQ(s.include_files_older, ((static_cast<uint32_t>(1900 - 1980) & 0x7Fu) << 25) | (1u << 21) | (1u << 16));
  // A rejected date leaves the earlier filter unchanged.
  EXPECT_EQ(Torvik_IncludeFilesNewer("1899-12-31"), 0);
  EXPECT_EQ(s.include_files_newer, ((2003u - 1980u) << 25) | (1u << 21) | (31u << 16));
}

TEST_F(TorvikState_, ToMemoryClearsAnEarlierOutputThroughTheArchiveName) {
  char buffer[8] = {};
  ASSERT_EQ(Torvik_ToMemory(buffer, 8), 1);
  EXPECT_EQ(s.memory_output, buffer);
  // A zero size answers 0 and clears the earlier buffer, while the archive name stays "-".
  EXPECT_EQ(Torvik_ToMemory(buffer, 0), 0);
  EXPECT_EQ(s.memory_output, nullptr);
  EXPECT_EQ(s.archive_name, std::optional<std::string>("-"));
}

TEST_F(TorvikState_, SfxStubShowsTheNotImplementedBox) {
  platform::ScriptedUi ui;
  // SFXStub answers 0.
  EXPECT_EQ(Torvik_SFXStub(0), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "This function will be implemented in a future version of the library");
  EXPECT_EQ(ui.boxes()[0].caption, "Not yet implemented");
  EXPECT_EQ(ui.boxes()[0].owner, nullptr);
  // Only the button bits of the style are compared, and they must select a single OK button.
  EXPECT_EQ(ui.boxes()[0].style & platform::box_buttons_mask, platform::box_ok);
}

struct StoreCase {
  const char *list, *name;
  bool matches;
};

// Tests the free function directly, so no fixture or reset is needed.
class StoreList : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreList, MatchesClosedCaseSensitiveExtensions) {
  EXPECT_EQ(store_list_matches(GetParam().list, GetParam().name), GetParam().matches)
      << GetParam().list << " " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreList,
                         ::testing::Values(StoreCase{"|ARC|ARJ|LZH|Z|ZIP|ZOO|", "a.ZIP", true},
                                           StoreCase{"|ARC|ARJ|LZH|Z|ZIP|ZOO|", "a.zip", false},
                                           StoreCase{"|ARC|ARJ|LZH|Z|ZIP|ZOO|", "a.Z", true},
                                           StoreCase{"|ARC|ARJ|LZH|Z|ZIP|ZOO|", "a.tar.Z", true},
                                           StoreCase{"|ARC|ARJ|LZH|Z|ZIP|ZOO|", "ZIP", false},
                                           StoreCase{"|ZIP", "a.ZIP", false},
                                           StoreCase{"|ZI|", "a.ZIP", false}));

}  // namespace

// The pure pieces of Quenza: fields of callback texts, method names, listing
// rows, selection lists, archive titles and drive kinds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "app/frm_main.h"
#include "app/listing_format.h"
#include "toolkit/grid.h"

namespace quenza {
namespace {

using FieldCase = std::tuple<std::string, int, std::string>;
// Each case is a text, the number of the field to take from it counting from 1 with '|' between
// fields, and the field expected.
class GetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, ReturnsTheNumberedFieldOrEmpty) {
  const auto &[text, index, expected] = GetParam();
  EXPECT_EQ(GetField(text, '|', index), expected);
}

// A number past the last field, a number of 0, or a field left empty between, before or after
// separators all give "": "a||c" has an empty field 2 and "c" as field 3, and "ends|" has an empty
// field 2 and nothing at all as field 3.
INSTANTIATE_TEST_SUITE_P(Fields, GetFieldTest,
                         ::testing::Values(FieldCase{"one|two|three", 2, "two"}, FieldCase{"one|two|three", 1, "one"},
                                           FieldCase{"one|two|three", 3, "three"},
                                           FieldCase{"one|two|three", 4, ""}, FieldCase{"whole", 1, "whole"},
                                           FieldCase{"whole", 2, ""}, FieldCase{"a||c", 2, ""},
                                           FieldCase{"a||c", 3, "c"}, FieldCase{"|lead", 1, ""},
                                           FieldCase{"ends|", 2, ""}, FieldCase{"ends|", 3, ""},
                                           FieldCase{"", 1, ""}, FieldCase{"x|y", 0, ""}));

using MethodCase = std::pair<std::string, std::string>;
class MethodNameTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodNameTest, NamesTheCodeAsSent) { EXPECT_EQ(method_name(GetParam().first), GetParam().second); }

INSTANTIATE_TEST_SUITE_P(
    Codes, MethodNameTest,
    ::testing::Values(MethodCase{"0", "None"}, MethodCase{"10", "Shrunk"}, MethodCase{"20", "Reduce1"},
                      MethodCase{"30", "Reduce2"}, MethodCase{"40", "Reduce3"}, MethodCase{"50", "Reduce4"},
                      MethodCase{"60", "Implode"}, MethodCase{"70", "Tokenised"}, MethodCase{"80", "DeflateNorm"},
                      MethodCase{"81", "DeflateMax"}, MethodCase{"82", "DeflateFast"},
                      MethodCase{"83", "DeflateSuprFast"}, MethodCase{"255", "Not known!"}, MethodCase{"8", "???"},
                      MethodCase{"84", "???"}, MethodCase{"", "???"}, MethodCase{"080", "???"}));

// Of the sent fields, the row keeps folder (2), name (3), date (7), time (8), the sizes 1000 and
// 400 (4, 5), method 82 turned into DeflateFast (10) and ratio 60 with "%" added (6). The row
// starts with an empty first column, and the archive path and later fields are dropped.
TEST(ListingRow, FileInAFolderFillsEveryColumnInOrder) {
  std::string text = "C:\\a.zip|docs\\sub|read.me|1000|400|60|2024-05-17|13:45:08|32|82|0|1a2b3c4d|1|2.0|2.0|0|0||";
  EXPECT_EQ(listing_row(text), "\tdocs\\sub\tread.me\t2024-05-17\t13:45:08\t1000\t400\tDeflateFast\t60%");
}

// A folder entry sends an empty name, so the name column stays empty; the ratio "-5" is only given
// its "%" and is not checked against any range.
TEST(ListingRow, DirectoryEntryHasAnEmptyNameAndNegativeRatioStaysAsSent) {
  std::string text = "C:\\a.zip|docs\\||0|2|-5|1980-06-01|00:00:00|16|0|0|00000000|1|2.0|1.0|0|0||";
  EXPECT_EQ(listing_row(text), "\tdocs\\\t\t1980-06-01\t00:00:00\t0\t2\tNone\t-5%");
}

// A grid as the listing leaves it: header, blank row, then the entries.
GridData listed_grid() {
  // The two rows before the entries are the header and the blank row, so the four entries added
  // below become rows 2 to 5.
  GridData grid(2, 9);
  // Column 0 is empty, column 1 holds the folder and column 2 the file name.
  grid.add_item("\tdocs\tread.me\t\t\t\t\t\t");
  grid.add_item("\t\ttop.txt\t\t\t\t\t\t");
  // A folder entry: its folder ends in a backslash and its name is empty.
  grid.add_item("\tdocs\\img\\\t\t\t\t\t\t\t");
  grid.add_item("\tsrc\tmain.c\t\t\t\t\t\t");
  return grid;
}

// The two ends of the selection as handed to select_rows; the cases use them in either order.
struct SelectionCase {
  int row;
  int row_sel;
  std::string expected;
};
class SelectionListTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionListTest, ListsTheSelectedEntriesTopDown) {
  GridData grid = listed_grid();
  grid.select_rows(GetParam().row, GetParam().row_sel);
  EXPECT_EQ(selection_list(grid), GetParam().expected);
}

// Each selected entry becomes folder, backslash, name and then "|", listed top-down. Row 3 has no
// folder, so it gives "top.txt|" with no backslash. Row 4's folder already ends in a backslash and
// still gets another, giving docs\img\\. Row 1 on its own gives "", and the span 3 to 1 lists only
// rows 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionListTest,
    ::testing::Values(SelectionCase{2, 2, "docs\\read.me|"}, SelectionCase{3, 3, "top.txt|"},
                      SelectionCase{4, 4, "docs\\img\\\\|"}, SelectionCase{5, 3, "top.txt|docs\\img\\\\|src\\main.c|"},
                      SelectionCase{3, 5, "top.txt|docs\\img\\\\|src\\main.c|"}, SelectionCase{1, 1, ""},
                      SelectionCase{1, 2, "docs\\read.me|"}, SelectionCase{3, 1, "docs\\read.me|top.txt|"}));

// A selection on the blank row of a grid that has no entries still lists nothing.
TEST(SelectionList, EmptyListingGivesAnEmptyList) {
  GridData grid(2, 9);
  grid.select_rows(1, 1);
  EXPECT_EQ(selection_list(grid), "");
}

using TitleCase = std::pair<std::string, std::string>;
class ArchiveTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The last part after a '/' or '\' is taken; a trailing separator is passed over, as "/a/folder/"
// gives "folder".
TEST_P(ArchiveTitleTest, TakesTheLastNamePart) { EXPECT_EQ(archive_title_of(GetParam().first), GetParam().second); }

INSTANTIATE_TEST_SUITE_P(Paths, ArchiveTitleTest,
                         ::testing::Values(TitleCase{"/home/ann/backup.zip", "backup.zip"},
                                           TitleCase{"C:\\zips\\my files.zip", "my files.zip"},
                                           TitleCase{"plain.zip", "plain.zip"},
                                           TitleCase{"/a/folder/", "folder"},
                                           TitleCase{"/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/21/22/23/24/25/26/27",
                                                     "24"}));

// Keeps the caller's TORVIK_DRIVES and puts it back after each test, so the setenv and unsetenv
// calls in these tests do not reach later tests.
class RemovableDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *old = std::getenv("TORVIK_DRIVES");
    // An unset variable is told apart from one set to an empty text, so TearDown unsets it only
    // when it was unset before.
    had_old_ = old != nullptr;
    // The text is copied because the pointer from getenv need not stay valid once the tests call
    // setenv.
    if (had_old_) old_ = old;
  }
  void TearDown() override {
    if (had_old_)
      setenv("TORVIK_DRIVES", old_.c_str(), 1);
    else
      unsetenv("TORVIK_DRIVES");
  }

 private:
  bool had_old_ = false;
  std::string old_;
};

TEST_F(RemovableDriveTest, OnlyPathsOnARemovableMappingCount) {
  // Mappings are split by ';', each a drive letter, '=' and a folder; ",removable" marks A only,
  // so D is mapped but not removable.
  setenv("TORVIK_DRIVES", "A=/media/floppy,removable;D=/srv/data", 1);
  EXPECT_TRUE(on_removable_drive("/media/floppy/set.zip"));
  // A path written with the mapped drive letter counts as well as the folder form.
  EXPECT_TRUE(on_removable_drive("A:\\set.zip"));
  // Sharing the text "/media/floppy" is not enough: "/media/floppyish" is a different folder.
  EXPECT_FALSE(on_removable_drive("/media/floppyish/set.zip"));
  EXPECT_FALSE(on_removable_drive("/srv/data/set.zip"));
  EXPECT_FALSE(on_removable_drive("/home/ann/set.zip"));
  EXPECT_FALSE(on_removable_drive("D:\\set.zip"));
}

TEST_F(RemovableDriveTest, SpannedArchivesAreNamedByTheirDriveLetter) {
  setenv("TORVIK_DRIVES", "A=/media/floppy,removable;D=/srv/data", 1);
  // A path under a mapped folder is given that folder's drive letter, with '/' turned into '\'. A
  // path under no mapping goes under C: in full, and a path already in drive-letter form is
  // returned unchanged.
  EXPECT_EQ(drive_letter_path("/media/floppy/set.zip"), "A:\\set.zip");
  EXPECT_EQ(drive_letter_path("/media/floppy/backup/set.zip"), "A:\\backup\\set.zip");
  EXPECT_EQ(drive_letter_path("/srv/data/x.zip"), "D:\\x.zip");
  EXPECT_EQ(drive_letter_path("/home/ann/x.zip"), "C:\\home\\ann\\x.zip");
  EXPECT_EQ(drive_letter_path("A:\\set.zip"), "A:\\set.zip");
  // Only the drive matters, so a path on the removable mapping counts even though no such file
  // exists, while a path on the non-removable mapping and an empty path do not.
  EXPECT_TRUE(spans_archive("/media/floppy/no such archive.zip"));
  EXPECT_FALSE(spans_archive("/srv/data/x.zip"));
  EXPECT_FALSE(spans_archive(""));
}

TEST_F(RemovableDriveTest, NothingIsRemovableByDefault) {
  // With the variable unset, neither the folder form nor the A: form counts as removable.
  unsetenv("TORVIK_DRIVES");
  EXPECT_FALSE(on_removable_drive("/media/floppy/set.zip"));
  EXPECT_FALSE(on_removable_drive("A:\\set.zip"));
}

}  // namespace
}  // namespace quenza

// LibraryCallback on the headless toolkit: what each message kind shows, the
// rows it adds, the boxes it raises and the replies it gives.
#include <gtest/gtest.h>

#include <tuple>

#include "app/frm_main.h"
#include "message_table/message_table.h"
#include "headless/headless_toolkit.h"

namespace quenza {
namespace {

// Fixture giving LibraryCallback a live main form to act on. The callback takes a library number,
// a message kind and pipe-separated text, and returns a reply.
class LibraryCallbackTest : public ::testing::Test {
 protected:
  HeadlessToolkit toolkit;
  FrmMain main{toolkit};
};

TEST_F(LibraryCallbackTest, CompressionProgressShowsNameAndPercent) {
  // Kind 12 from library 0: the status shows the second field as the name and the fifth field
  // (100) as the percentage.
  EXPECT_EQ(LibraryCallback(0, 12, "C:\\a.zip|docs\\big.bin|5000|5000|100|2|1|6000|5500|"), 0);
  EXPECT_EQ(toolkit.status_text(), "Zipping docs\\big.bin, 100% done.");
}

TEST_F(LibraryCallbackTest, ExtractionProgressShowsNameAndPercent) {
  // Kind 14 from library 1 uses the same fields but is worded as unzipping; the fifth field gives
  // 50 percent here.
  EXPECT_EQ(LibraryCallback(1, 14, "C:\\a.zip|C:\\out\\x.txt|80|40|50|1|0|80|40|"), 0);
  EXPECT_EQ(toolkit.status_text(), "Unzipping C:\\out\\x.txt, 50% done.");
}

TEST_F(LibraryCallbackTest, DeletingShowsTheOnlyField) {
  // Kind 18 carries a single field, the entry being deleted.
  EXPECT_EQ(LibraryCallback(0, 18, "docs\\old.txt|"), 0);
  EXPECT_EQ(toolkit.status_text(), "Deleting docs\\old.txt");
}

TEST_F(LibraryCallbackTest, ListedEntryAddsOneRowBelowTheLast) {
  // The listing is cleared so the grid holds only the header row and empty row 1. Each kind 21
  // message then appends one row after the last.
  main.ClearListing();
  LibraryCallback(1, 21, "C:\\a.zip|docs|read.me|1000|400|60|2024-05-17|13:45:08|32|81|0|1a2b3c4d|1|2.0|2.0|0|0||");
  LibraryCallback(1, 21, "C:\\a.zip||top.txt|10|10|0|2024-05-18|01:02:04|32|0|0|00000001|1|2.0|1.0|0|0||");
  Grid &grid = toolkit.grid();
  ASSERT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.text(1, 1), "");
  // The ratio field gets a percent sign appended, so 60 becomes "60%".
  const char *row2[] = {"", "docs", "read.me", "2024-05-17", "13:45:08", "1000", "400", "DeflateMax", "60%"};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(grid.text(2, col), row2[col]) << "column " << col;
  EXPECT_EQ(grid.text(3, 2), "top.txt");
  EXPECT_EQ(grid.text(3, 7), "None");
  // The status joins path, a backslash and name. With an empty path, this gives "\top.txt".
  EXPECT_EQ(toolkit.status_text(), "Processing \\top.txt...");
}

TEST_F(LibraryCallbackTest, ListedDirectoryEndsItsStatusInABackslash) {
  // A directory entry has path "docs\" and an empty name. Joining adds another backslash, so the
  // status shows a doubled one.
  LibraryCallback(1, 21, "C:\\a.zip|docs\\||0|0|0|2024-05-17|13:45:08|16|0|0|00000000|1|2.0|1.0|0|0||");
  EXPECT_EQ(toolkit.status_text(), "Processing docs\\\\...");
}

// Library number, disk field, expected title and expected text; an empty title means no box is
// expected.
struct DiskCase {
  int library;
  std::string disk;
  std::string title;
  std::string text;
};
class DiskChangeTest : public LibraryCallbackTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskChangeTest, ShowsTheBoxForTheLibraryAndDisk) {
  const DiskCase &c = GetParam();
  EXPECT_EQ(LibraryCallback(c.library, 20, ("C:\\a.zip|" + c.disk + "|").c_str()), 0);
  if (c.title.empty()) {
    EXPECT_TRUE(toolkit.boxes.empty());
    return;
  }
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  const MessageBoxInfo &box = toolkit.boxes[0].box;
  EXPECT_EQ(box.title, c.title);
  EXPECT_EQ(box.text, c.text);
  EXPECT_EQ(box.icon, BoxIcon::information);
  EXPECT_EQ(box.buttons, BoxButtons::ok_cancel);
}

TEST_F(LibraryCallbackTest, CancelAtADiskPromptStopsTheRun) {
  // Each queued answer is used by the next box, and a cancel makes the reply 255. The third call
  // has no answer queued and replies 0.
  toolkit.box_answers.push_back(BoxAnswer::cancel);
  EXPECT_EQ(LibraryCallback(1, 20, "C:\\a.zip|0|"), 255);
  toolkit.box_answers.push_back(BoxAnswer::cancel);
  EXPECT_EQ(LibraryCallback(0, 20, "C:\\a.zip|1|"), 255);
  EXPECT_EQ(LibraryCallback(1, 20, "C:\\a.zip|2|"), 0);
}

// Library 0 reports a full disk, while library 1 asks for a disk by number, or for the last disk
// when the number is 0. Library 2 shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Disks, DiskChangeTest,
    ::testing::Values(
        DiskCase{0, "2", "Quenza - DISK FULL",
                 "Disk full!\nPlease remove disk 2, put in a new disk, and click on 'OK'"},
        DiskCase{1, "3", "Quenza - INSERT DISK", "Please insert disk 3 of the spanned disk set and click on 'OK'"},
        DiskCase{1, "0", "Quenza - INSERT DISK",
                 "The disk that you inserted is part of a spanned ZIP file.\nPlease insert the last disk of the set "
                 "and click on 'OK'"},
        DiskCase{2, "3", "", ""}));

// Library number, kind (22 for an error, 23 for a warning), code field, expected box title and
// expected table text.
struct ReportCase {
  int library;
  int kind;
  std::string code;
  std::string title;
  std::string explanation;
};
class ReportBoxTest : public LibraryCallbackTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportBoxTest, FramesTheTableTextWithNamesAndCode) {
  const ReportCase &c = GetParam();
  // The text is archive|file|code. The box names the file and the archive, then ends with the
  // table text and the code in parentheses.
  std::string text = "C:\\tmp\\a.zip|notes.txt|" + c.code + "|";
  EXPECT_EQ(LibraryCallback(c.library, c.kind, text.c_str()), 0);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  const MessageBoxInfo &box = toolkit.boxes[0].box;
  std::string lead = c.kind == 22 ? "Error in processing " : "Warning in processing ";
  EXPECT_EQ(box.text, lead + "notes.txt in zip file C:\\tmp\\a.zip!!\n\nMore info:\n\n" + c.explanation + " (" +
                          c.code + ")");
  EXPECT_EQ(box.title, c.title);
  EXPECT_EQ(box.icon, BoxIcon::stop);
  EXPECT_EQ(box.buttons, BoxButtons::ok);
}

// Codes are looked up per library, so 13 for library 0 and 9 for library 1 give similar but
// different texts. Unknown codes 3 and 77, and the non-numeric "x7", all get the missing-message
// text.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportBoxTest,
    ::testing::Values(ReportCase{0, 22, "13", "ERROR!", "Cannot locate list file/ZIP archive or it is empty"},
                      ReportCase{0, 23, "2", "WARNING!", "Cannot open specified file for compressing"},
                      ReportCase{1, 22, "9", "ERROR!", "Cannot locate ZIP file / list file or it is empty"},
                      ReportCase{1, 23, "14", "WARNING!", "File is encryped (WRONG PASSWORD!)"},
                      ReportCase{1, 22, "101", "ERROR!", "File is multi-disk archive (not supported)"},
                      ReportCase{0, 22, "3", "ERROR!", message_table::missing_message_text},
                      ReportCase{1, 23, "77", "WARNING!", message_table::missing_message_text},
                      ReportCase{0, 22, "x7", "ERROR!", message_table::missing_message_text}));

TEST_F(LibraryCallbackTest, SuppressedErrorsAndWarningsShowNothing) {
  // With SuppressErrors set, kinds 22 and 23 reply 0 without showing a box.
  main.SuppressErrors = true;
  EXPECT_EQ(LibraryCallback(1, 22, "C:\\a.zip|C:\\a.zip|2|"), 0);
  EXPECT_EQ(LibraryCallback(0, 23, "C:\\a.zip|x|2|"), 0);
  EXPECT_TRUE(toolkit.boxes.empty());
  // Other kinds still act while errors are suppressed.
  LibraryCallback(0, 18, "gone.txt|");
  EXPECT_EQ(toolkit.status_text(), "Deleting gone.txt");
}

struct OverwriteCase {
  int library;
  BoxAnswer answer;
  int16_t reply;
};
class OverwritePromptTest : public LibraryCallbackTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwritePromptTest, AsksYesNoAndRepliesReplaceOrKeep) {
  const OverwriteCase &c = GetParam();
  // Queue the answer for the prompt: yes replies 0 and no replies 2.
  toolkit.box_answers.push_back(c.answer);
  int16_t reply = LibraryCallback(c.library, 24,
                                  "C:\\a.zip|C:\\out\\a.txt|12|17 May 2024 13:45|C:\\out\\a.txt|30|18 May 2024  9:05|");
  EXPECT_EQ(reply, c.reply);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  const MessageBoxInfo &box = toolkit.boxes[0].box;
  // The question depends on the library. Both versions then append old-file and new-file lines
  // giving name, size and date from fields 2 to 7.
  std::string question = c.library == 0
                             ? "A file with the same name exists in the ZIP file. Do you want to replace it?"
                             : "A file with the same name exists in the destination folder. Do you want to replace it?";
  EXPECT_EQ(box.text, question +
                          "\n\nOld File: C:\\out\\a.txt, 12 bytes, 17 May 2024 13:45\nNew File: C:\\out\\a.txt, 30 "
                          "bytes, 18 May 2024  9:05");
  EXPECT_EQ(box.title, "Quenza - OVERWRITE?");
  EXPECT_EQ(box.icon, BoxIcon::none);
  EXPECT_EQ(box.buttons, BoxButtons::yes_no);
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwritePromptTest,
                         ::testing::Values(OverwriteCase{0, BoxAnswer::yes, 0}, OverwriteCase{0, BoxAnswer::no, 2},
                                           OverwriteCase{1, BoxAnswer::yes, 0}, OverwriteCase{1, BoxAnswer::no, 2}));

TEST_F(LibraryCallbackTest, OverwritePromptFromAnUnknownLibraryShowsNothing) {
  // A library number other than 0 or 1 gets no overwrite prompt and replies 0.
  EXPECT_EQ(LibraryCallback(5, 24, "a|b|1|d|b|2|e|"), 0);
  EXPECT_TRUE(toolkit.boxes.empty());
}

class IgnoredKindTest : public LibraryCallbackTest, public ::testing::WithParamInterface<int> {};

TEST_P(IgnoredKindTest, ChangesNothingAndRepliesZero) {
  // Status and grid are preset so that any change made by the callback would show up.
  main.ClearListing();
  toolkit.set_status_text("before");
  EXPECT_EQ(LibraryCallback(1, GetParam(), "C:\\a.zip|x|1|2|3|4|5|6|7|8|"), 0);
  EXPECT_EQ(toolkit.status_text(), "before");
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_TRUE(toolkit.boxes.empty());
}

// Kinds in range that have no handler, plus the out-of-range kinds 0, 9, 27 and 255.
INSTANTIATE_TEST_SUITE_P(Kinds, IgnoredKindTest, ::testing::Values(10, 11, 13, 15, 16, 17, 19, 25, 26, 0, 9, 27, 255));

TEST_F(LibraryCallbackTest, TextLongerThanTheWorkingBufferIsCut) {
  // Text of 5000 characters is cut to its first 2048 before being split, so the status shows 2048
  // characters and no trailing pipe.
  std::string name(5000, 'n');
  LibraryCallback(0, 18, (name + "|").c_str());
  EXPECT_EQ(toolkit.status_text(), "Deleting " + std::string(2048, 'n'));
}

TEST_F(LibraryCallbackTest, NullTextIsTakenAsEmpty) {
  // A null pointer is read as empty text: the single field is empty and the reply is 0.
  EXPECT_EQ(LibraryCallback(0, 18, nullptr), 0);
  EXPECT_EQ(toolkit.status_text(), "Deleting ");
}

// No toolkit or form is built here, and the callback still replies 0 to an overwrite prompt.
TEST(LibraryCallbackWithoutWindow, RepliesZero) { EXPECT_EQ(LibraryCallback(0, 24, "a|b|1|c|b|2|d|"), 0); }

}  // namespace
}  // namespace quenza

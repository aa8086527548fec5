// The commands on the headless toolkit with the recording stand-in libraries:
// Add files and its private list file, Delete files, the extraction dialog,
// and New, Open, Close, Copy, Move and Delete ZIP file and Exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/extractor.h"
#include "quenza_test_support.h"

namespace quenza {
namespace {

using testing::count_of;
using testing::FakeLibraries;
using testing::listed;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// A main window with an archive in use whose listing holds four entries:
// rows 2-5 are docs\read.me, top.txt, docs\img\ (a folder) and src\main.c.
class CommandsTest : public ::testing::Test {
 protected:
  // Points TMPDIR at the test's own folder so private list files are created there, writes the
  // archive with known bytes that the Copy and Move tests compare against, and scripts the
  // view-mode listing of four entries. The grid then has six rows: the four entries plus two rows
  // before them, as the empty-archive tests show with two.
  void SetUp() override {
    ASSERT_TRUE(fake.loaded());
    // getenv's pointer can be invalidated by the setenv below, so the old value is copied into
    // old_tmpdir_ first; had_tmpdir_ tells an unset variable from one set to an empty string.
    const char *old = std::getenv("TMPDIR");
    had_tmpdir_ = old != nullptr;
    if (had_tmpdir_) old_tmpdir_ = old;
    // The last argument 1 makes setenv overwrite any existing value.
    setenv("TMPDIR", temp.path().c_str(), 1);
    archive = temp.file("work.zip");
    write_file(archive, "archive bytes");
    // Library 1 in view mode; each "21|" line is one listed-entry message (21 is
    // TORVIK_MSG_ENTRY_LISTED). The third entry has a folder ending in a backslash and an empty
    // name.
    fake.set_messages(1, 1,
                      "21|" + listed(archive, "docs", "read.me") + "\n21|" + listed(archive, "", "top.txt") +
                          "\n21|" + listed(archive, "docs\\img\\", "", "0") + "\n21|" +
                          listed(archive, "src", "main.c"));
    // load lists the archive through the scripted messages; clearing only the log afterwards keeps
    // those scripts, which is why later relists again give six rows.
    ASSERT_TRUE(main.load(archive));
    fake.reset_log_only();
  }
  // Puts TMPDIR back exactly as it was, unsetting it when it had not existed, so later tests see
  // the original environment.
  void TearDown() override {
    if (had_tmpdir_)
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  // The file dialog's answer for these full paths.
  static FileDialogResult chosen(std::vector<std::string> files) {
    // The title is the file name of the first path; files must not be empty, since front() is
    // read.
    FileDialogResult result;
    result.title = std::filesystem::path(files.front()).filename().string();
    result.files = std::move(files);
    return result;
  }

  // Returns the argument of the first Torvik_IncludeListFile call in the log, or an empty string
  // when there was none. For "Torvik_IncludeListFile(/t/x1)\n" it skips the prefix and returns
  // "/t/x1".
  std::string list_file_of(const std::string &log) {
    size_t at = log.find("Torvik_IncludeListFile(");
    if (at == std::string::npos) return {};
    at += std::string("Torvik_IncludeListFile(").size();
    return log.substr(at, log.find(")\n", at) - at);
  }

  // Members are built in declaration order: the folder first and destroyed last, and toolkit
  // before main, which is constructed with a reference to it.
  TempFolder temp;
  FakeLibraries fake;
  HeadlessToolkit toolkit;
  FrmMain main{toolkit};
  std::string archive;

 private:
  bool had_tmpdir_ = false;
  std::string old_tmpdir_;
};

// With no answer queued, the file dialog comes back empty and Add files must stop before preparing
// or running anything.
TEST_F(CommandsTest, CancelledAddFilesWritesNoListAndRunsNothing) {
  toolkit.click_menu("zip_add");
  ASSERT_EQ(toolkit.dialogs.size(), 1u);
  const FileDialogRequest &dialog = toolkit.dialogs[0];
  EXPECT_EQ(dialog.title, "Add files...");
  EXPECT_EQ(dialog.filter, "All files|*.*");
  EXPECT_TRUE(dialog.multi_select);
  EXPECT_TRUE(dialog.must_exist);
  EXPECT_TRUE(dialog.hide_read_only);
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(count_of(fake.log(), "Torvik()"), 0);
  EXPECT_EQ(count_of(fake.log(), "Torvik_IncludeListFile"), 0);
  // Only the archive itself is in the folder: no list file was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

TEST_F(CommandsTest, OneFileWithSpacesGivesOneLine) {
  std::string file = temp.file("my notes.txt");
  write_file(file, "hello");
  toolkit.dialog_answers.push_back(chosen({file}));
  toolkit.click_menu("zip_add");
  std::string log = fake.log();
  EXPECT_NE(log.find("list[" + file + "<CR><LF>]"), std::string::npos) << log;
}

// The paths are given out of alphabetical order to show that the list keeps the dialog's order
// rather than sorting.
TEST_F(CommandsTest, SeveralFilesGiveOneLineEachInDialogOrder) {
  std::vector<std::string> files{temp.file("c.txt"), temp.file("a.txt"), temp.file("b.txt")};
  toolkit.dialog_answers.push_back(chosen(files));
  toolkit.click_menu("zip_add");
  EXPECT_NE(fake.log().find("list[" + files[0] + "<CR><LF>" + files[1] + "<CR><LF>" + files[2] + "<CR><LF>]"),
            std::string::npos)
      << fake.log();
}

// Two answers are queued because each of the two clicks opens the dialog once. The two list-file
// names must differ, lie in the TMPDIR folder, not be a fixed name, and both be gone after their
// runs.
TEST_F(CommandsTest, ListFileIsPrivateUnpredictableAndRemovedAfterTheRun) {
  toolkit.dialog_answers.push_back(chosen({temp.file("a.txt")}));
  toolkit.dialog_answers.push_back(chosen({temp.file("a.txt")}));
  toolkit.click_menu("zip_add");
  std::string first = list_file_of(fake.log());
  // Readable and writable by the owner only, while the run reads it.
  EXPECT_NE(fake.log().find("list-mode=600"), std::string::npos) << fake.log();
  fake.reset_log_only();
  toolkit.click_menu("zip_add");
  std::string second = list_file_of(fake.log());
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(std::filesystem::path(first).parent_path(), temp.path());
  EXPECT_NE(first, "c:\\temp.lst");
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
}

// Checks the call order: library reset, then the archive name immediately followed by the list
// file, then the run, then a view-mode relist.
TEST_F(CommandsTest, AddFilesRunsTheCompressionLibraryAndRelists) {
  toolkit.dialog_answers.push_back(chosen({temp.file("a.txt")}));
  toolkit.click_menu("zip_add");
  std::string log = fake.log();
  size_t prepare = log.find("Torvik_Initialise()");
  size_t name = log.find("Torvik_ArchiveName(" + archive + ")\nTorvik_IncludeListFile(");
  size_t run = log.find("Torvik()");
  size_t relist = log.find("Untorvik(view)");
  ASSERT_NE(prepare, std::string::npos);
  ASSERT_NE(name, std::string::npos) << log;
  EXPECT_LT(prepare, name);
  EXPECT_LT(name, run);
  EXPECT_LT(run, relist);
  auto &texts = toolkit.status_texts;
  // std::find gives end() for a missing text, so the LT check alone would pass with only "Adding"
  // present; the NE check below closes that case.
  auto adding = std::find(texts.begin(), texts.end(), "Adding files to ZIP file");
  auto added = std::find(texts.begin(), texts.end(), "Added files to ZIP file!");
  EXPECT_LT(adding, added);
  EXPECT_NE(added, texts.end());
  EXPECT_EQ(texts.back(), "Ready");
  // Six rows because the relist replays the unchanged view-mode script from SetUp.
  EXPECT_EQ(toolkit.grid().rows(), 6);
}

// Each case pairs the answer given in the box with the reply number expected back in the library:
// yes gives 0 (TORVIK_ANSWER_REPLACE), no gives 2 (TORVIK_ANSWER_KEEP).
class AddOverwriteTest : public CommandsTest, public ::testing::WithParamInterface<std::pair<BoxAnswer, int>> {};

TEST_P(AddOverwriteTest, PromptAnswerReachesTheLibrary) {
  // Scripts one overwrite-prompt message (kind 24) into the compression run.
  fake.set_messages(0, 0, "24|" + archive + "|a.txt|5|17 May 2024 13:45|a.txt|9|18 May 2024 09:05|");
  toolkit.dialog_answers.push_back(chosen({temp.file("a.txt")}));
  toolkit.box_answers.push_back(GetParam().first);
  toolkit.click_menu("zip_add");
  EXPECT_NE(fake.log().find("reply 24=" + std::to_string(GetParam().second)), std::string::npos) << fake.log();
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  // rfind with position 0 tests that the text starts with the add-side wording.
  EXPECT_EQ(toolkit.boxes[0].box.text.rfind("A file with the same name exists in the ZIP file.", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, AddOverwriteTest,
                         ::testing::Values(std::pair{BoxAnswer::yes, 0}, std::pair{BoxAnswer::no, 2}));

TEST_F(CommandsTest, AddFilesErrorsAreShownAndTheListingIsRebuilt) {
  // Kind 23 is a warning report; its code 2 is TORVIK_WARNING_CANNOT_OPEN, which the box shows in
  // parentheses.
  fake.set_messages(0, 0, "23|" + archive + "|" + temp.file("gone.txt") + "|2|");
  toolkit.dialog_answers.push_back(chosen({temp.file("gone.txt")}));
  toolkit.click_menu("zip_add");
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].box.title, "WARNING!");
  EXPECT_NE(toolkit.boxes[0].box.text.find("Cannot open specified file for compressing (2)"), std::string::npos);
  EXPECT_EQ(toolkit.status_text(), "Ready");
}

// row and row_sel are passed to select_rows; include is the pattern text the library must receive,
// each name ending in "|".
struct DeleteCase {
  int row;
  int row_sel;
  std::string include;
};
class DeleteFilesTest : public CommandsTest, public ::testing::WithParamInterface<DeleteCase> {};

// Rows are selected in either direction: (5, 2) covers all four entries, while (1, 3) also takes
// in the blank row 1, which adds nothing to the list.
TEST_P(DeleteFilesTest, PassesTheSelectionWithDeleteOnlyAroundTheRun) {
  toolkit.grid().select_rows(GetParam().row, GetParam().row_sel);
  toolkit.click_menu("zip_delete");
  std::string log = fake.log();
  // The whole sequence must appear in one piece: delete mode on, spanning off, the name, the
  // selection, the run, then delete mode off again right after it.
  std::string expected = "Torvik_Delete(-1)\nTorvik_Span(0)\nTorvik_ArchiveName(" + archive + ")\nTorvik_Include(" +
                         GetParam().include + ")\nTorvik()\nTorvik_Delete(0)\n";
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  EXPECT_LT(log.find("Torvik_Initialise()"), log.find("Torvik_Delete(-1)"));
  auto &texts = toolkit.status_texts;
  auto deleting = std::find(texts.begin(), texts.end(), "Deleting files...");
  auto deleted = std::find(texts.begin(), texts.end(), "Deleted files!");
  EXPECT_LT(deleting, deleted);
  EXPECT_NE(deleted, texts.end());
  EXPECT_EQ(texts.back(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(Selections, DeleteFilesTest,
                         ::testing::Values(DeleteCase{3, 3, "top.txt|"}, DeleteCase{2, 2, "docs\\read.me|"},
                                           DeleteCase{5, 2, "docs\\read.me|top.txt|docs\\img\\\\|src\\main.c|"},
                                           DeleteCase{1, 3, "docs\\read.me|top.txt|"}));

// Selecting only the blank row must neither enter delete mode nor run the library, and the listing
// keeps its six rows.
TEST_F(CommandsTest, DeleteWithOnlyTheBlankRowDeletesNothing) {
  toolkit.grid().select_rows(1, 1);
  toolkit.click_menu("zip_delete");
  EXPECT_EQ(count_of(fake.log(), "Torvik()"), 0);
  EXPECT_EQ(count_of(fake.log(), "Torvik_Delete(-1)"), 0);
  EXPECT_EQ(toolkit.status_text(), "No files selected to delete");
  EXPECT_EQ(toolkit.grid().rows(), 6);
}

// Kind 18 and 19 messages name the entry being deleted and deleted; the first must be shown in the
// status bar.
TEST_F(CommandsTest, DeletingEntriesShowsEachName) {
  fake.set_messages(0, 0, "18|top.txt|\n19|top.txt|");
  toolkit.grid().select_rows(3, 3);
  toolkit.click_menu("zip_delete");
  EXPECT_NE(std::find(toolkit.status_texts.begin(), toolkit.status_texts.end(), "Deleting top.txt"),
            toolkit.status_texts.end());
}

// A delete followed by an add checks that the delete mode set before the earlier run does not
// carry over.
TEST_F(CommandsTest, AfterDeleteFilesTheNextAddAddsInsteadOfDeleting) {
  toolkit.grid().select_rows(3, 3);
  toolkit.click_menu("zip_delete");
  fake.reset_log_only();
  toolkit.dialog_answers.push_back(chosen({temp.file("a.txt")}));
  toolkit.click_menu("zip_add");
  std::string log = fake.log();
  EXPECT_EQ(count_of(log, "Torvik_Delete(-1)"), 0);
  // Every run starts from a reset library, so the delete mode is gone.
  EXPECT_LT(log.find("Torvik_Initialise()"), log.find("Torvik()"));
}

// Rows 2 to 4 give the first three entries, including the folder. The script runs while the dialog
// is shown and confirms it with a changed folder.
TEST_F(CommandsTest, ExtractOkExtractsTheSelectionIntoTheOpenFolder) {
  std::string destination = temp.file("out");
  toolkit.grid().select_rows(4, 2);
  toolkit.extractor_script = [&](ExtractorForm &form) {
    EXPECT_EQ(form.caption(), " Quenza");
    EXPECT_EQ(form.prompt(), "Where would you like the files extracted to?");
    form.folder_change(destination);
    form.ok();
  };
  toolkit.click_menu("zip_extract");
  std::string log = fake.log();
  std::string expected = "Untorvik_ArchiveName(" + archive + ")\nUntorvik_ExtractTo(" + destination +
                         ")\nUntorvik_Include(docs\\read.me|top.txt|docs\\img\\\\|)\nUntorvik()\n";
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  auto &texts = toolkit.status_texts;
  auto extracting = std::find(texts.begin(), texts.end(), "Extracting Files...");
  auto extracted = std::find(texts.begin(), texts.end(), "Extracted files!");
  EXPECT_LT(extracting, extracted);
  EXPECT_NE(extracted, texts.end());
  EXPECT_EQ(texts.back(), "Ready");
  // One relist only, after the extraction.
  EXPECT_EQ(count_of(log, "Untorvik(view)"), 1);
}

// Without a script the form is left without OK, so no run, no relist and no new status text may
// follow.
TEST_F(CommandsTest, ExtractCancelChangesNothing) {
  size_t statuses = toolkit.status_texts.size();
  toolkit.click_menu("zip_extract");
  EXPECT_EQ(toolkit.extractor_showings, 1);
  EXPECT_EQ(count_of(fake.log(), "Untorvik()"), 0);
  EXPECT_EQ(count_of(fake.log(), "Untorvik(view)"), 0);
  EXPECT_EQ(toolkit.status_texts.size(), statuses);
  EXPECT_EQ(toolkit.grid().rows(), 6);
}

// The first folder must be the working directory, and the drive must be the one drive_of picks for
// that folder from the same list.
TEST_F(CommandsTest, ExtractDialogStartsOnTheCurrentFolderAndItsDrive) {
  toolkit.drive_list = {"/", temp.path().string()};
  std::string seen_drive;
  std::string seen_folder;
  toolkit.extractor_script = [&](ExtractorForm &form) {
    seen_drive = form.drive();
    seen_folder = form.folder();
    form.cancel();
  };
  toolkit.click_menu("zip_extract");
  EXPECT_EQ(seen_folder, std::filesystem::current_path().string());
  EXPECT_EQ(seen_drive, drive_of(seen_folder, toolkit.drive_list));
}

// Changing the drive moves the folder to the drive itself, which then becomes the extraction
// target.
TEST_F(CommandsTest, ChoosingAnotherDriveMovesTheFolderListThere) {
  std::string drive = temp.path().string();
  toolkit.drive_list = {"/", drive};
  toolkit.extractor_script = [&](ExtractorForm &form) {
    form.drive_change(drive);
    EXPECT_EQ(form.folder(), drive);
    form.ok();
  };
  toolkit.click_menu("zip_extract");
  EXPECT_NE(fake.log().find("Untorvik_ExtractTo(" + drive + ")"), std::string::npos);
}

// Three showings: the second must start at the folder confirmed with OK by the first, and the
// third, after a cancel, at the working directory again.
TEST_F(CommandsTest, OkKeepsTheFolderForTheNextExtractionAndCancelForgetsIt) {
  std::string destination = temp.file("kept");
  std::vector<std::string> seen;
  int showing = 0;
  toolkit.extractor_script = [&](ExtractorForm &form) {
    seen.push_back(form.folder());
    if (++showing == 1) {
      form.folder_change(destination);
      form.ok();
    } else {
      form.cancel();
    }
  };
  toolkit.click_menu("zip_extract");
  toolkit.click_menu("zip_extract");
  toolkit.click_menu("zip_extract");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], destination);
  EXPECT_EQ(seen[2], std::filesystem::current_path().string());
}

// The prompt comes from the extraction run (library 1, view 0), so the box must use the
// destination wording, and "no" must still send 2.
TEST_F(CommandsTest, ExtractOverwritePromptUsesTheDestinationWording) {
  fake.set_messages(1, 0, "24|" + archive + "|/out/a.txt|5|17 May 2024 13:45|/out/a.txt|9|18 May 2024  9:05|");
  toolkit.box_answers.push_back(BoxAnswer::no);
  toolkit.extractor_script = [](ExtractorForm &form) { form.ok(); };
  toolkit.click_menu("zip_extract");
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].box.text.rfind("A file with the same name exists in the destination folder.", 0), 0u);
  EXPECT_NE(fake.log().find("reply 24=2"), std::string::npos);
}

// New only names the archive to both libraries and empties the listing; the file itself is not
// created on disk.
TEST_F(CommandsTest, NewBringsTheArchiveIntoUseWithoutWritingIt) {
  std::string path = temp.file("fresh.zip");
  toolkit.dialog_answers.push_back(chosen({path}));
  toolkit.click_menu("mnuFileNew");
  const FileDialogRequest &dialog = toolkit.dialogs.back();
  EXPECT_EQ(dialog.title, "Create ZIP file");
  EXPECT_EQ(dialog.filter, "Zip files|*.zip");
  EXPECT_TRUE(dialog.save);
  EXPECT_TRUE(dialog.confirm_replace);
  EXPECT_EQ(main.CurrentArchive, path);
  EXPECT_EQ(main.ArchiveTitle, "fresh.zip");
  EXPECT_EQ(toolkit.caption(), "Quenza - fresh.zip");
  EXPECT_EQ(toolkit.status_text(), "Created file " + path);
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(fake.log().find("Untorvik_ArchiveName(" + path + ")\nTorvik_ArchiveName(" + path + ")"),
            std::string::npos);
  EXPECT_TRUE(toolkit.enabled("zip_add"));
}

// Each command opens its file dialog, gets no answer, and must leave the archive, caption, status
// and listing as they were.
class CancelledDialogTest : public CommandsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CancelledDialogTest, LeavesWindowAndStateUnchanged) {
  std::string caption = toolkit.caption();
  std::string status = toolkit.status_text();
  toolkit.click_menu(GetParam());
  EXPECT_EQ(toolkit.dialogs.size(), 1u);
  EXPECT_EQ(main.CurrentArchive, archive);
  EXPECT_EQ(toolkit.caption(), caption);
  EXPECT_EQ(toolkit.status_text(), status);
  EXPECT_EQ(toolkit.grid().rows(), 6);
  EXPECT_TRUE(std::filesystem::exists(archive));
}

INSTANTIATE_TEST_SUITE_P(Commands, CancelledDialogTest,
                         ::testing::Values("mnuFileNew", "mnuFileOpen", "mnuFileSaveAs", "mnuFileMoveZip"));

// The error report (kind 22) arrives during the listing but shows no box; SuppressErrors must be
// false again once Open has finished.
TEST_F(CommandsTest, OpenListsWithErrorsSuppressed) {
  std::string path = temp.file("other.zip");
  fake.set_messages(1, 1, "22|" + path + "|" + path + "|2|\n21|" + listed(path, "", "x.txt"));
  toolkit.dialog_answers.push_back(chosen({path}));
  toolkit.click_menu("mnuFileOpen");
  const FileDialogRequest &dialog = toolkit.dialogs.back();
  EXPECT_EQ(dialog.title, "Open ZIP file");
  EXPECT_TRUE(dialog.must_exist);
  EXPECT_FALSE(dialog.save);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_FALSE(main.SuppressErrors);
  EXPECT_EQ(toolkit.caption(), "Quenza - other.zip");
  EXPECT_EQ(toolkit.status_text(), "Opened file " + path);
  ASSERT_EQ(toolkit.grid().rows(), 3);
  EXPECT_EQ(toolkit.grid().text(2, 2), "x.txt");
  // Open lists with the options left by the last preparation.
  EXPECT_EQ(count_of(fake.log(), "Torvik_Initialise()"), 0);
}

// Close forgets the archive without deleting it and disables the commands that need one.
TEST_F(CommandsTest, CloseEndsTheArchivesUse) {
  toolkit.click_menu("mnuFileClose");
  EXPECT_EQ(toolkit.caption(), "Quenza");
  EXPECT_TRUE(main.CurrentArchive.empty());
  EXPECT_TRUE(main.ArchiveTitle.empty());
  EXPECT_EQ(toolkit.status_text(), "Closed file!");
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_FALSE(toolkit.enabled("zip_extract"));
  EXPECT_FALSE(toolkit.tool_button_enabled(3));
  EXPECT_TRUE(std::filesystem::exists(archive));
}

// Save As copies the bytes, keeps the original file, and moves both libraries onto the copy.
TEST_F(CommandsTest, CopyLeavesTheSourceAndUsesTheCopy) {
  std::string copy = temp.file("copy.zip");
  toolkit.dialog_answers.push_back(chosen({copy}));
  toolkit.click_menu("mnuFileSaveAs");
  const FileDialogRequest &dialog = toolkit.dialogs.back();
  EXPECT_EQ(dialog.title, "Save As...");
  EXPECT_TRUE(dialog.confirm_replace);
  EXPECT_EQ(read_file(copy), "archive bytes");
  EXPECT_EQ(read_file(archive), "archive bytes");
  EXPECT_EQ(main.CurrentArchive, copy);
  EXPECT_EQ(toolkit.caption(), "Quenza - copy.zip");
  EXPECT_EQ(toolkit.status_text(), "Saved file " + copy);
  EXPECT_NE(fake.log().find("Untorvik_ArchiveName(" + copy + ")\nTorvik_ArchiveName(" + copy + ")"),
            std::string::npos);
  // The listing is kept: the copy has the same entries.
  EXPECT_EQ(toolkit.grid().rows(), 6);
}

// A longer existing target must be fully replaced, not partly overwritten, so its content equals
// the source exactly.
TEST_F(CommandsTest, CopyReplacesAnExistingTarget) {
  std::string copy = temp.file("old.zip");
  write_file(copy, "older content that is longer");
  toolkit.dialog_answers.push_back(chosen({copy}));
  toolkit.click_tool_button("Save");
  EXPECT_EQ(read_file(copy), "archive bytes");
}

// Move copies then removes the source, and MoveMode must be reset once it has finished.
TEST_F(CommandsTest, MoveLeavesOnlyTheNewFile) {
  std::string moved = temp.file("moved.zip");
  toolkit.dialog_answers.push_back(chosen({moved}));
  toolkit.click_menu("mnuFileMoveZip");
  EXPECT_EQ(read_file(moved), "archive bytes");
  EXPECT_FALSE(std::filesystem::exists(archive));
  EXPECT_EQ(main.CurrentArchive, moved);
  EXPECT_FALSE(main.MoveMode);
}

// Moving onto the same path must not remove the archive after the copy step.
TEST_F(CommandsTest, MoveOntoItselfKeepsTheArchive) {
  toolkit.dialog_answers.push_back(chosen({archive}));
  toolkit.click_menu("mnuFileMoveZip");
  EXPECT_EQ(read_file(archive), "archive bytes");
  EXPECT_EQ(main.CurrentArchive, archive);
}

// The target lies in a folder that does not exist, so copying fails; the source stays in use and a
// stop box is shown.
TEST_F(CommandsTest, FailedCopyKeepsTheSourceInUse) {
  std::string target = temp.file("no-such-folder/copy.zip");
  toolkit.dialog_answers.push_back(chosen({target}));
  toolkit.click_menu("mnuFileMoveZip");
  EXPECT_TRUE(std::filesystem::exists(archive));
  EXPECT_EQ(main.CurrentArchive, archive);
  EXPECT_EQ(toolkit.caption(), "Quenza - work.zip");
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].box.icon, BoxIcon::stop);
}

// Answering no must keep the file, its listing and its use.
TEST_F(CommandsTest, DeleteZipAnsweredNoKeepsEverything) {
  toolkit.box_answers.push_back(BoxAnswer::no);
  toolkit.click_menu("mnuFileDeleteZIP");
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  const MessageBoxInfo &box = toolkit.boxes[0].box;
  EXPECT_EQ(box.text,
            "This will PERMENENTLY delete your ZIP file! If you make a mistake, there is NO WAY to get it back! Are "
            "you sure?");
  EXPECT_EQ(box.title, "Delete ZIP file");
  EXPECT_EQ(box.icon, BoxIcon::exclamation);
  EXPECT_EQ(box.buttons, BoxButtons::yes_no);
  EXPECT_TRUE(std::filesystem::exists(archive));
  EXPECT_EQ(toolkit.grid().rows(), 6);
  EXPECT_EQ(main.CurrentArchive, archive);
}

// Answering yes removes the file and then closes it like the Close command.
TEST_F(CommandsTest, DeleteZipAnsweredYesRemovesTheFileAndCloses) {
  toolkit.box_answers.push_back(BoxAnswer::yes);
  toolkit.click_menu("mnuFileDeleteZIP");
  EXPECT_FALSE(std::filesystem::exists(archive));
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_EQ(toolkit.status_text(), "Closed file!");
  EXPECT_TRUE(main.CurrentArchive.empty());
}

// Exit closes the window, saves the window width under the settings key and resets the caption.
TEST_F(CommandsTest, ExitClosesSavesAndEnds) {
  toolkit.click_menu("mnuFileExit");
  EXPECT_TRUE(toolkit.main_window_closed);
  EXPECT_TRUE(main.ended());
  EXPECT_EQ(toolkit.settings.count("Quenza/Settings/MainWidth"), 1u);
  EXPECT_EQ(toolkit.caption(), "Quenza");
}

}  // namespace
}  // namespace quenza

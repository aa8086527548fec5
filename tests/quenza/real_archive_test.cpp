// Quenza on archives made by the real libraries: Add files, listing, Delete
// files, extraction with and without folders and with the overwrite prompt,
// error boxes and the overwrite prompt of both libraries. Each test skips
// while the libraries' run entries are not there yet.
#include <gtest/gtest.h>

#include <algorithm>

#include "implode_encoder.h"
#include "legacy_archive.h"
#include "quenza_test_support.h"
#include "shrink_encoder.h"

// The libraries are loaded by name with their thread-local data in dynamic
// TLS. The leak checker of the sanitizer build crashes now and then reading
// such blocks of the main thread at exit (its tracer dies with a segfault
// after every test has passed), so it leaves thread-local storage out of its
// roots here; nothing these tests allocate is held only from there.
extern "C" const char *__lsan_default_options() { return "use_tls=0"; }

namespace quenza {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// These tests run on the headless toolkit, which takes its answers from queues: file dialogs from
// dialog_answers, message boxes from box_answers, and the extraction form from extractor_script.
class RealArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_library_files(torvik_library_file, untorvik_library_file);
    if (!library_function_available(false, "Torvik") || !library_function_available(true, "Untorvik"))
      GTEST_SKIP() << "libtorvik32.so / libuntorvik32.so without their run entries Torvik and Untorvik yet";
    // Starts with an empty command line, so every test begins with no archive open.
    ASSERT_TRUE(main.load(""));
    archive = temp.file("real.zip");
    // alpha.txt is 3005 bytes (3000 'a' plus "alpha"), which is the size the tests expect to see
    // listed; beta.txt is 19 bytes.
    write_file(temp.file("src/alpha.txt"), std::string(3000, 'a') + "alpha");
    write_file(temp.file("src/beta.txt"), "beta beta beta beta");
    write_file(temp.file("src/gamma.bin"), std::string(100, '\x01'));
  }

  // New archive, then Add files with the given files of src/.
  void create_archive(const std::vector<std::string> &names) {
    // File > New takes the archive path from the first queued answer, and Add files then takes the
    // second one that add queues.
    FileDialogResult result;
    result.files = {archive};
    result.title = "real.zip";
    toolkit.dialog_answers.push_back(result);
    toolkit.click_menu("mnuFileNew");
    add(names);
  }

  void add(const std::vector<std::string> &names) {
    FileDialogResult result;
    for (const std::string &name : names) result.files.push_back(temp.file("src/" + name));
    // names must not be empty, because front() is read for the title.
    result.title = names.front();
    toolkit.dialog_answers.push_back(result);
    toolkit.click_menu("zip_add");
  }

  // The row whose file name is `name`, or -1.
  int row_of(const std::string &name) {
    // Rows 0 and 1 are the header and the blank row, so entries start at row 2; column 2 holds the
    // file name.
    Grid &grid = toolkit.grid();
    for (int row = 2; row < grid.rows(); ++row)
      if (grid.text(row, 2) == name) return row;
    return -1;
  }

  std::string box_texts() const {
    std::string all;
    for (const RecordedBox &box : toolkit.boxes) all += box.box.title + ": " + box.box.text + "\n";
    return all;
  }

  TempFolder temp;
  HeadlessToolkit toolkit;
  // main is declared after toolkit, so it is built after it and destroyed before it.
  FrmMain main{toolkit};
  std::string archive;
};

TEST_F(RealArchiveTest, NewThenAddFilesCreatesAndListsTheArchive) {
  create_archive({"alpha.txt", "beta.txt", "gamma.bin"});
  EXPECT_TRUE(std::filesystem::exists(archive));
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  Grid &grid = toolkit.grid();
  // Two fixed rows plus the three entries.
  ASSERT_EQ(grid.rows(), 5);
  int alpha = row_of("alpha.txt");
  ASSERT_GE(alpha, 2);
  // Column 5 is the original size and column 7 the method; the default level gives DeflateMax, and
  // the date and time columns have the lengths of 2024-05-17 and 13:45:08.
  EXPECT_EQ(grid.text(alpha, 5), "3005");
  EXPECT_EQ(grid.text(alpha, 7), "DeflateMax");
  EXPECT_EQ(grid.text(alpha, 8).back(), '%');
  EXPECT_EQ(grid.text(alpha, 3).size(), 10u);
  EXPECT_EQ(grid.text(alpha, 4).size(), 8u);
  EXPECT_GE(row_of("beta.txt"), 2);
  EXPECT_GE(row_of("gamma.bin"), 2);
  EXPECT_EQ(toolkit.status_text(), "Ready");
}

TEST_F(RealArchiveTest, NoCompressionStoresTheEntries) {
  // Level 1 stores the file, so the packed size in column 6 equals the original size of 3005.
  toolkit.click_menu("compression(1)");
  create_archive({"alpha.txt"});
  int alpha = row_of("alpha.txt");
  ASSERT_GE(alpha, 2) << box_texts();
  EXPECT_EQ(toolkit.grid().text(alpha, 7), "None");
  EXPECT_EQ(toolkit.grid().text(alpha, 6), "3005");
}

TEST_F(RealArchiveTest, DeleteFilesRemovesTheSelectedEntry) {
  create_archive({"alpha.txt", "beta.txt", "gamma.bin"});
  int beta = row_of("beta.txt");
  ASSERT_GE(beta, 2) << box_texts();
  toolkit.grid().select_rows(beta, beta);
  toolkit.click_menu("zip_delete");
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  EXPECT_EQ(row_of("beta.txt"), -1);
  EXPECT_GE(row_of("alpha.txt"), 2);
  EXPECT_GE(row_of("gamma.bin"), 2);
  // After the delete the archive is listed again, with two fixed rows and two entries.
  EXPECT_EQ(toolkit.grid().rows(), 4);
}

TEST_F(RealArchiveTest, AddingAnExistingNameAsksAndNoKeepsTheEntry) {
  create_archive({"beta.txt"});
  std::string size_before = toolkit.grid().text(row_of("beta.txt"), 5);
  write_file(temp.file("src/beta.txt"), "a longer replacement text for beta");
  // The answer is queued before Add files, and the overwrite prompt takes it; "No" keeps the old
  // entry, so its size stays as it was.
  toolkit.box_answers.push_back(BoxAnswer::no);
  add({"beta.txt"});
  ASSERT_EQ(toolkit.boxes.size(), 1u) << box_texts();
  EXPECT_EQ(toolkit.boxes[0].box.title, "Quenza - OVERWRITE?");
  // rfind with position 0 only matches at the start, so this checks that the text begins with the
  // sentence.
  EXPECT_EQ(toolkit.boxes[0].box.text.rfind("A file with the same name exists in the ZIP file.", 0), 0u);
  EXPECT_EQ(toolkit.grid().text(row_of("beta.txt"), 5), size_before);

  toolkit.box_answers.push_back(BoxAnswer::yes);
  add({"beta.txt"});
  // The replacement text is 34 bytes long.
  EXPECT_EQ(toolkit.grid().text(row_of("beta.txt"), 5), "34");
}

TEST_F(RealArchiveTest, AddFilesOntoARemovableDriveWritesASpannedSetAndListsIt) {
  std::filesystem::create_directories(temp.file("floppy"));
  // The fixture does not keep TORVIK_DRIVES, so this test saves it and puts it back itself at the
  // end.
  const char *old = std::getenv("TORVIK_DRIVES");
  std::string saved = old != nullptr ? old : "";
  // Maps A to the temporary floppy folder as removable, so an archive written there counts as
  // being on a removable drive.
  setenv("TORVIK_DRIVES", ("A=" + temp.file("floppy") + ",removable").c_str(), 1);
  archive = temp.file("floppy/set.zip");
  create_archive({"alpha.txt", "beta.txt"});
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  // The set fits on one disk: an ordinary archive with the first disk's label.
  EXPECT_EQ(read_file(archive).substr(0, 4), "PKtV");
  EXPECT_EQ(read_file(temp.file("floppy/.volume_label")), "TVBACK# 001");
  EXPECT_GE(row_of("alpha.txt"), 2);
  EXPECT_GE(row_of("beta.txt"), 2);
  if (old != nullptr)
    setenv("TORVIK_DRIVES", saved.c_str(), 1);
  else
    unsetenv("TORVIK_DRIVES");
}

// The parameter tells whether folders are kept: dirstruct is checked at start, and clicking it
// unchecks it for false.
class RealExtractTest : public RealArchiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RealExtractTest, ExtractsTheSelectionWithOrWithoutFolders) {
  bool structure = GetParam();
  create_archive({"alpha.txt", "beta.txt"});
  if (!structure) toolkit.click_menu("dirstruct");
  int beta = row_of("beta.txt");
  ASSERT_GE(beta, 2) << box_texts();
  // The folder stored for the entry may be empty; in that case both settings put the file directly
  // in the destination.
  std::string folder_part = toolkit.grid().text(beta, 1);
  std::string destination = temp.file("out");
  std::filesystem::create_directories(destination);
  toolkit.grid().select_rows(beta, beta);
  // Plays the user on the extraction form: choose the destination folder, then press OK.
  toolkit.extractor_script = [&](ExtractorForm &form) {
    form.folder_change(destination);
    form.ok();
  };
  toolkit.click_menu("zip_extract");
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  std::string flat = destination + "/beta.txt";
  if (structure && !folder_part.empty()) {
    std::string nested = folder_part;
    // The stored folder uses backslashes and may begin with one, so it is turned into a relative
    // path below the destination.
    std::replace(nested.begin(), nested.end(), '\\', '/');
    while (!nested.empty() && nested.front() == '/') nested.erase(0, 1);
    EXPECT_EQ(read_file(destination + "/" + nested + "/beta.txt"), "beta beta beta beta");
    EXPECT_FALSE(std::filesystem::exists(flat));
  } else {
    EXPECT_EQ(read_file(flat), "beta beta beta beta");
  }
  // Only the selected entry is extracted.
  EXPECT_FALSE(std::filesystem::exists(destination + "/alpha.txt"));
  EXPECT_EQ(toolkit.status_text(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(Structure, RealExtractTest, ::testing::Bool());

class RealOverwriteTest : public RealArchiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RealOverwriteTest, ExistingFileIsReplacedOnlyOnYes) {
  bool replace = GetParam();
  create_archive({"beta.txt"});
  // With folders off, beta.txt lands directly on the file already written with "kept".
  toolkit.click_menu("dirstruct");
  std::string destination = temp.file("out");
  write_file(destination + "/beta.txt", "kept");
  int beta = row_of("beta.txt");
  ASSERT_GE(beta, 2) << box_texts();
  toolkit.grid().select_rows(beta, beta);
  // The queued answer is taken by the overwrite prompt.
  toolkit.box_answers.push_back(replace ? BoxAnswer::yes : BoxAnswer::no);
  toolkit.extractor_script = [&](ExtractorForm &form) {
    form.folder_change(destination);
    form.ok();
  };
  toolkit.click_menu("zip_extract");
  // Keeping the only selected file leaves the run with nothing extracted,
  // which the library may report after the prompt.
  ASSERT_GE(toolkit.boxes.size(), 1u) << box_texts();
  EXPECT_EQ(toolkit.boxes[0].box.title, "Quenza - OVERWRITE?");
  EXPECT_EQ(toolkit.boxes[0].box.text.rfind("A file with the same name exists in the destination folder.", 0), 0u);
  EXPECT_EQ(read_file(destination + "/beta.txt"), replace ? "beta beta beta beta" : "kept");
}

INSTANTIATE_TEST_SUITE_P(Answers, RealOverwriteTest, ::testing::Bool());

TEST_F(RealArchiveTest, RefreshOfANonArchiveShowsTheError) {
  // Opening a file that is not an archive shows no box and leaves only the two fixed rows; the
  // error box only appears on Refresh.
  write_file(archive, "this is not a zip archive at all, just text that goes on for a while");
  FileDialogResult result;
  result.files = {archive};
  result.title = "real.zip";
  toolkit.dialog_answers.push_back(result);
  toolkit.click_menu("mnuFileOpen");
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  EXPECT_EQ(toolkit.grid().rows(), 2);
  toolkit.click_menu("mnuViewRefresh");
  ASSERT_FALSE(toolkit.boxes.empty());
  EXPECT_EQ(toolkit.boxes[0].box.title, "ERROR!");
  EXPECT_EQ(toolkit.boxes[0].box.text.rfind("Error in processing ", 0), 0u);
  EXPECT_EQ(toolkit.grid().rows(), 2);
  EXPECT_EQ(toolkit.status_text(), "Ready");
}

// Archives of the early 1990s: shrunk and imploded entries (made by the test
// encoders) are listed with their method names and extracted.
TEST_F(RealArchiveTest, ListsAndExtractsShrunkAndImplodedEntries) {
  // 2000 repeated 'q' characters plus a short tail, 2014 bytes in all.
  const std::string text_a = std::string(2000, 'q') + "shrunk in 1991";
  const std::string text_b = "imploded imploded imploded imploded in 1993";
  const std::vector<std::uint8_t> a(text_a.begin(), text_a.end()), b(text_b.begin(), text_b.end());
  const legacy_test::ImplodeOptions options{true, true};
  write_file(archive, legacy_test::legacy_archive(
                          {{"old/shrunk.txt", a, legacy_test::shrink(a).data, 1, 0},
                           {"old/imploded.txt", b, legacy_test::implode(b, options), 6,
                            legacy_test::implode_flags(options)}}));
  FileDialogResult result;
  result.files = {archive};
  result.title = "real.zip";
  toolkit.dialog_answers.push_back(result);
  toolkit.click_menu("mnuFileOpen");
  ASSERT_TRUE(toolkit.boxes.empty()) << box_texts();
  const int shrunk = row_of("shrunk.txt"), imploded = row_of("imploded.txt");
  ASSERT_GE(shrunk, 2);
  ASSERT_GE(imploded, 2);
  EXPECT_EQ(toolkit.grid().text(shrunk, 7), "Shrunk");
  EXPECT_EQ(toolkit.grid().text(imploded, 7), "Implode");
  // The original size listed equals the length of the plain text.
  EXPECT_EQ(toolkit.grid().text(shrunk, 5), std::to_string(a.size()));

  std::string destination = temp.file("out");
  std::filesystem::create_directories(destination);
  // With folders off, both files land directly in the destination even though they are stored
  // under old/.
  toolkit.click_menu("dirstruct");
  // Rows 2 and 3 hold the two entries, so both are extracted.
  toolkit.grid().select_rows(2, 3);
  toolkit.extractor_script = [&](ExtractorForm &form) {
    form.folder_change(destination);
    form.ok();
  };
  toolkit.click_menu("zip_extract");
  EXPECT_TRUE(toolkit.boxes.empty()) << box_texts();
  EXPECT_EQ(read_file(destination + "/shrunk.txt"), text_a);
  EXPECT_EQ(read_file(destination + "/imploded.txt"), text_b);
}

TEST_F(RealArchiveTest, CommandLineStartListsTheArchive) {
  create_archive({"alpha.txt", "gamma.bin"});
  // A second start of the program, with the archive on its command line.
  HeadlessToolkit second_toolkit;
  FrmMain second_main(second_toolkit);
  ASSERT_TRUE(second_main.load(archive));
  EXPECT_EQ(second_toolkit.caption(), "Quenza - real.zip");
  EXPECT_EQ(second_toolkit.grid().rows(), 4);
  // A start from the command line reports the full path of the archive it opened.
  EXPECT_EQ(second_toolkit.status_text(), "Opened file " + archive);
}

}  // namespace
}  // namespace quenza

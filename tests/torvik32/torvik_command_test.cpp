// The torvik command as a shell user runs it: exit statuses, the listing, a
// folder argument, comment-only updates, passwords and refusals of unclear
// command lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "common/traditional_crypt.h"
#include "platform/attributes.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Result of one run: the exit status, kept at -1 when popen fails or the process does not exit
// normally, and everything the program wrote to standard output and standard error together.
struct Outcome {
  int status = -1;
  std::string output;
};

// Fixture that runs the built torvik program through the shell, so options reach it as a user
// would type them.
class CommandTest : public TorvikSandbox {
 protected:
  // Runs the command in the working folder with the host's drive mapping;
  // `input` is its standard input.
  Outcome run(const std::string &arguments, const std::string &input = "") {
    // Standard input always comes from a file, written even when empty, so an empty input gives
    // end of file at once.
    write_host(root_ / "stdin.txt", input);
    std::string drives = drives_setting.empty() ? "-u TORVIK_DRIVES" : "TORVIK_DRIVES='" + drives_setting + "'";
    // arguments are inserted unquoted, so the shell splits and expands them. Callers put single
    // quotes around paths and patterns themselves, as in 'nothing*.xyz'.
    std::string command = "cd '" + work().string() + "' && env " + drives + " '" + TORVIK_BINARY_DIR +
                          "/bin/torvik' " + arguments + " 2>&1 <'" + (root_ / "stdin.txt").string() + "'";
    Outcome o;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.output.append(buffer, n);
    int status = pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  // TORVIK_DRIVES for the command; none (drive C: is the host root) when empty.
  std::string drives_setting;
};

// A folder argument takes its files recursively, under names relative to the working folder. The
// listing must show the nested name and the entry count.
TEST_F(CommandTest, FolderArgumentAddsEverythingBelowItWithRelativeNames) {
  make_file("src/a.txt", "a");
  make_file("src/sub/b.txt", "b");
  Outcome o = run("-q out.zip src");
  ASSERT_EQ(o.status, 0) << o.output;
  auto files = contents(read_zip(read_host(work() / "out.zip")));
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["src/a.txt"], "a");
  EXPECT_EQ(files["src/sub/b.txt"], "b");
  Outcome list = run("-l out.zip");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("src/sub/b.txt"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("2 entries"), std::string::npos) << list.output;
}

// The exit status is the library's error code, and the output holds its message: 12 when a pattern
// matches nothing, 2 when the archive to update is not a zip file.
TEST_F(CommandTest, ErrorsGiveTheirCodeAndTheTableText) {
  Outcome o = run("out.zip 'nothing*.xyz'");
  EXPECT_EQ(o.status, 12);
  EXPECT_NE(o.output.find("No files found, nothing to do!"), std::string::npos) << o.output;
  write_host(work() / "bad.zip", "not an archive");
  make_file("a.txt");
  o = run("bad.zip a.txt");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.output.find("ZIP file is corrupted, or not a ZIP file"), std::string::npos) << o.output;
}

// An unknown option, no arguments at all, a delete without names and an -s value of 7 all end with
// status 2; --help succeeds and prints the usage line.
TEST_F(CommandTest, UnclearCommandLinesAreRefused) {
  EXPECT_EQ(run("--no-such-option out.zip").status, 2);
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("-d out.zip").status, 2);  // a delete must say what it deletes
  EXPECT_EQ(run("-s 7 out.zip a").status, 2);
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: torvik"), std::string::npos);
}

TEST_F(CommandTest, ThreadCountsGiveTheSameArchive) {
  // Forty files in src, named by a letter and the index (fa0, fn13, fa26, ...), each of 500 × i
  // bytes, so from empty up to 19,500 bytes. The archive must be byte-for-byte the same for one,
  // two and four threads.
  for (int i = 0; i < 40; ++i) make_file("src/f" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i),
                                         std::string(static_cast<std::size_t>(500 * i), static_cast<char>('a' + i % 7)));
  ASSERT_EQ(run("-q -j 1 one.zip src").status, 0);
  ASSERT_EQ(run("-q -j 4 four.zip src").status, 0);
  ASSERT_EQ(run("-q --threads=2 two.zip src").status, 0);
  std::string one = read_host(work() / "one.zip");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(read_host(work() / "four.zip") == one);
  EXPECT_TRUE(read_host(work() / "two.zip") == one);
  // Counts of 0 and 65, and -j followed by a non-number, are refused with status 2 before any
  // x.zip is written.
  EXPECT_EQ(run("-j 0 x.zip src").status, 2);
  EXPECT_EQ(run("-j 65 x.zip src").status, 2);
  EXPECT_EQ(run("-j x.zip src").status, 2);
  EXPECT_FALSE(fs::exists(work() / "x.zip"));
}

// -z with an archive name and no files only sets the comment. b.txt, though present in the folder,
// is not picked up, and the single entry stays.
TEST_F(CommandTest, CommentOnlyUpdateAddsNothing) {
  make_file("a.txt", "a");
  ASSERT_EQ(run("-q out.zip a.txt").status, 0);
  make_file("b.txt", "b");
  ASSERT_EQ(run("-q -z 'just a note' out.zip").status, 0);
  ReadArchive a = read_zip(read_host(work() / "out.zip"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.comment, "just a note");
  EXPECT_EQ(a.entries.size(), 1u);
}

// By default a second add replaces the entry; -o never keeps the stored copy.
TEST_F(CommandTest, ExistingEntryIsReplacedUnlessNeverOrAskIsChosen) {
  make_file("a.txt", "first");
  ASSERT_EQ(run("-q out.zip a.txt").status, 0);
  make_file("a.txt", "second");
  ASSERT_EQ(run("-q out.zip a.txt").status, 0);
  EXPECT_EQ(contents(read_zip(read_host(work() / "out.zip")))["a.txt"], "second");
  make_file("a.txt", "third");
  ASSERT_EQ(run("-q -o never out.zip a.txt").status, 0);
  EXPECT_EQ(contents(read_zip(read_host(work() / "out.zip")))["a.txt"], "second");
  // Asked without a terminal: nobody can answer, so the entry is kept.
  ASSERT_EQ(run("-q -o ask out.zip a.txt").status, 0);
  EXPECT_EQ(contents(read_zip(read_host(work() / "out.zip")))["a.txt"], "second");
}

TEST_F(CommandTest, FoldersOutsideTheWorkingFolderKeepTheirOwnName) {
  // Two folders with a README each, outside the working folder, and one
  // inside it: nothing merges, and the staging links are gone afterwards.
  fs::path usr = root_ / "usr";
  write_host(usr / "include" / "README", "headers");
  write_host(usr / "include" / "sys" / "types.h", "types");
  write_host(usr / "share" / "doc" / "README", "documents");
  make_file("src/a.txt", "a");
  // One folder is given as an absolute path and one as a relative path with a trailing slash. Each
  // is stored under its last name, "include" or "doc", and the tmp folder under drive C: must be
  // empty afterwards.
  Outcome o = run("-q out.zip '" + (usr / "include").string() + "' ../../usr/share/doc/ src");
  ASSERT_EQ(o.status, 0) << o.output;
  auto files = contents(read_zip(read_host(work() / "out.zip")));
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(files["include/README"], "headers");
  EXPECT_EQ(files["include/sys/types.h"], "types");
  EXPECT_EQ(files["doc/README"], "documents");
  EXPECT_EQ(files["src/a.txt"], "a");
  EXPECT_TRUE(fs::is_empty(c_root() / "tmp"));
  // The source files themselves must be left in place.
  EXPECT_TRUE(fs::exists(usr / "include" / "sys" / "types.h"));
}

TEST_F(CommandTest, OutsideFoldersOfOneNameAndAnArchiveInsideOneAreHandled) {
  fs::path one = root_ / "one" / "doc", two = root_ / "two" / "doc";
  write_host(one / "a.txt", "one");
  write_host(two / "b.txt", "two");
  // The archive lies in a folder being added: it is not added to itself.
  const fs::path archive = one / "self.zip";
  // Both outside folders are named doc, so their files meet under doc/. The archive lying inside
  // one/doc is not taken into itself.
  Outcome o = run("-q '" + archive.string() + "' '" + one.string() + "' '" + two.string() + "'");
  ASSERT_EQ(o.status, 0) << o.output;
  // A second run over one/doc alone, which now holds self.zip, must still leave exactly the two
  // entries.
  o = run("-q '" + archive.string() + "' '" + one.string() + "'");
  ASSERT_EQ(o.status, 0) << o.output;
  auto files = contents(read_zip(read_host(archive)));
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["doc/a.txt"], "one");
  EXPECT_EQ(files["doc/b.txt"], "two");
  EXPECT_TRUE(fs::is_empty(c_root() / "tmp"));
}

TEST_F(CommandTest, ExplicitStructureOptionsStillDecideTheNames) {
  fs::path usr = root_ / "usr";
  write_host(usr / "include" / "stdio.h", "io");
  // -s 0 stores the bare file name. With -s 1, -R makes names relative to the given root, here
  // usr, which gives include/stdio.h.
  Outcome o = run("-q -s 0 names.zip '" + (usr / "include").string() + "'");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(contents(read_zip(read_host(work() / "names.zip")))["stdio.h"], "io");
  o = run("-q -s 1 -R '" + usr.string() + "' relative.zip '" + (usr / "include").string() + "'");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(contents(read_zip(read_host(work() / "relative.zip")))["include/stdio.h"], "io");
}

TEST_F(CommandTest, HiddenAndSystemFilesAreTakenUnlessSkipped) {
  make_file("tree/plain.txt", "plain");
  fs::path hidden = make_file("tree/hidden.txt", "hidden");
  auto library_path = platform::to_library_path(hidden.string());
  ASSERT_TRUE(library_path);
  uint32_t attributes = 0;
  // The file is marked hidden through the library's attribute calls. If the mark cannot be set or
  // read back, the test is skipped rather than failed.
  if (!platform::succeeded(platform::set_attributes(*library_path, platform::attribute_hidden)) ||
      !platform::succeeded(platform::get_attributes(*library_path, attributes)) ||
      !(attributes & platform::attribute_hidden))
    GTEST_SKIP() << "no extended attributes on this file system";
  ASSERT_EQ(run("-q all.zip tree").status, 0);
  EXPECT_EQ(contents(read_zip(read_host(work() / "all.zip"))).size(), 2u);
  // --hidden skip leaves out hidden.txt, so only plain.txt remains.
  ASSERT_EQ(run("-q --hidden skip some.zip tree").status, 0);
  auto files = contents(read_zip(read_host(work() / "some.zip")));
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(files.count("tree/plain.txt"), 1u);
}

TEST_F(CommandTest, SpanImagesWritesNumberedVolumesOfTheGivenSizes) {
  std::string data;
  for (int i = 0; i < 9000; ++i) data += static_cast<char>((i * 7919) >> 3);
  make_file("src/a.bin", data);
  // -0 stores the 9,000 bytes without compression. --span-images 3000,2k gives the size of the
  // first volume and of each later one, 2k being 2,048, and each volume goes into its own numbered
  // folder 001, 002, ... under images.
  Outcome o = run("-q -0 --span-images 3000,2k images/set.zip src");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_LE(fs::file_size(work() / "images" / "001" / "set.zip"), 3000u);
  unsigned volumes = 1;
  while (fs::exists(work() / "images" / ("00" + std::to_string(volumes + 1)) / "set.zip")) {
    ++volumes;
    EXPECT_LE(fs::file_size(work() / "images" / ("00" + std::to_string(volumes)) / "set.zip"), 2048u);
  }
  EXPECT_EQ(volumes, 4u);  // 9,120 bytes: 3,000 then 2,048 a volume
  // No unnumbered set.zip is left under images.
  EXPECT_FALSE(fs::exists(work() / "images" / "set.zip"));
  // A size of 0, or a size list containing a non-number, is refused with status 2.
  EXPECT_EQ(run("--span-images 0 images/set.zip src").status, 2);
  EXPECT_EQ(run("--span-images 1k,x images/set.zip src").status, 2);
}

TEST_F(CommandTest, SpanOnARemovableDriveNamedByItsFolder) {
  fs::path drive = root_ / "floppy";
  fs::create_directories(drive);
  // TORVIK_DRIVES maps drive A: to this folder as a removable drive, so a path in it spans onto
  // A:. The single volume holds the whole archive, and the drive's label file is written with the
  // first disk number.
  drives_setting = "A=" + drive.string() + ",removable";
  make_file("a.txt", "on one disk");
  Outcome o = run("-q --span '" + (drive / "set.zip").string() + "' a.txt");
  ASSERT_EQ(o.status, 0) << o.output;
  std::string bytes = read_host(drive / "set.zip");
  EXPECT_EQ(bytes.substr(0, 4), "PKtV");
  EXPECT_EQ(contents(read_zip(bytes))["a.txt"], "on one disk");
  EXPECT_EQ(read_host(drive / ".volume_label"), "TVBACK# 001");
  // A folder of a fixed drive cannot take spanned disks.
  drives_setting.clear();
  // With no mapping, the working folder lies on the fixed drive C:, so --span ends with status 27
  // and its message.
  o = run("-q --span set.zip a.txt");
  EXPECT_EQ(o.status, 27);
  EXPECT_NE(o.output.find("Non-removable drive specified for disk-spanning"), std::string::npos) << o.output;
}

TEST_F(CommandTest, PasswordFromStandardInputEncryptsAndIsNeverShown) {
  const std::string content = std::string(3000, 's') + " secret contents";
  make_file("a.txt", content);
  const std::string password = "Sesame \xC3\xB6pen";
  // The password is read as one line from standard input and contains UTF-8 bytes. No part of it
  // may appear in the output.
  Outcome o = run("--password-stdin out.zip a.txt", password + "\n");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.output.find("Sesame"), std::string::npos) << o.output;
  std::string bytes = read_host(work() / "out.zip");
  EXPECT_EQ(le16(bytes, 6) & 1, 1);
  // The data after the name decrypts with exactly the bytes of the line.
  std::string data = bytes.substr(30 + 5, le32(bytes, 18));
  common::TraditionalCrypt crypt;
  crypt.crypt_init(password);
  crypt.decrypt_buffer(reinterpret_cast<uint8_t *>(data.data()), data.size());
  std::string inflated;
  ASSERT_EQ(le16(bytes, 8), 8);
  ASSERT_TRUE(inflate_raw(data.substr(12), inflated, content.size()));
  EXPECT_EQ(inflated, content);
}

TEST_F(CommandTest, EmptyOrDoublyGivenPasswordIsRefusedBeforeAnythingIsWritten) {
  make_file("a.txt", "a");
  // An empty line, empty input, an empty --password, and -P given together with --password-stdin
  // all give status 2, and out.zip is never created. A plain -P afterwards still sets the
  // encryption flag bit.
  EXPECT_EQ(run("--password-stdin out.zip a.txt", "\n").status, 2);
  EXPECT_EQ(run("--password-stdin out.zip a.txt", "").status, 2);
  EXPECT_EQ(run("--password '' out.zip a.txt").status, 2);
  EXPECT_EQ(run("-P x --password-stdin out.zip a.txt", "y\n").status, 2);
  EXPECT_FALSE(fs::exists(work() / "out.zip"));
  Outcome o = run("-q -P pw out.zip a.txt");
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(le16(read_host(work() / "out.zip"), 6) & 1, 1);
}

}  // namespace

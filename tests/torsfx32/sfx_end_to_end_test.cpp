// Self-extractors built by the torvik command and run as programs: the tree
// they extract, the folder they choose, the program they may run, renamed
// and updated archives, damaged settings blocks and the exit statuses.
#include <sys/stat.h>

#include <vector>

#include "common/sfx_settings.h"
#include "sfx_test_support.h"

namespace {

using namespace sfx_test;

// Builds archives through SfxFixture's helpers (make_tree, build, place, run_in) and runs each
// result as a program, with place() as the working folder.
class SfxRun : public SfxFixture {
 protected:
  // Runs the self-extractor `archive` in place() with the given options.
  Outcome run_sfx(const fs::path &archive, const std::string &options, const std::string &input = "") {
    // The archive path is quoted so that a name with spaces reaches the shell as one word. `input`
    // goes to the program's standard input.
    return run_in(place(), quoted(archive.string()) + " " + options, input);
  }

  // The stub program as built. Archives must begin with exactly these bytes.
  static std::string stub_bytes() { return read_file(program("torsfx32_stub")); }

  // Execute permission wherever read permission is given.
  static bool executable(const fs::path &path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    // Each read bit sits two bit positions above the matching execute bit, so readable >> 2 gives
    // the execute bits wanted. Mode 0644 gives 0111, which 0755 has and 0644 lacks. Mode 0700
    // gives 0100, which it has.
    mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    return readable != 0 && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == readable >> 2;
  }

  // Reads the whole file and searches it for a settings block. The result is empty when
  // find_sfx_settings finds none.
  static std::optional<common::SfxSettings> block_of(const fs::path &archive) {
    std::string bytes = read_file(archive);
    return common::find_sfx_settings(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  }
};

TEST_F(SfxRun, ExtractsTheTreeNonInteractivelyToTheChosenFolder) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  EXPECT_EQ(archive.filename(), "app.EXE");
  EXPECT_TRUE(executable(archive));
  // The stub is the built program, unchanged, in front of the entries.
  std::string bytes = read_file(archive);
  std::string stub = stub_bytes();
  ASSERT_GT(stub.size(), 65536u);
  EXPECT_EQ(bytes.compare(0, stub.size(), stub), 0);
  // The ZIP local header signature right after the stub shows the first entry starts exactly where
  // the stub ends.
  EXPECT_EQ(bytes.compare(stub.size(), 4, "PK\x03\x04"), 0);

  // 'out dir' is quoted for the shell, so the destination with its space arrives as one argument.
  Outcome o = run_sfx(archive, "--yes --dest 'out dir'");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place() / "out dir"), source_tree());
  // The tree holds four files, and the count appears in the output.
  EXPECT_NE(o.output.find("4 entries"), std::string::npos) << o.output;
}

TEST_F(SfxRun, WithoutATerminalItExtractsWithoutAsking) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  // No options and no folder in the archive, so the tree lands in place() itself.
  Outcome o = run_sfx(archive, "");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place()), source_tree());
}

TEST_F(SfxRun, WithoutRestoreStructureFilesLandFlat) {
  make_tree();
  fs::path archive = build("flat.exe", "");
  // Built without --sfx-structure, so c.txt from src/sub/deeper ends up directly in out.
  Outcome o = run_sfx(archive, "-y -q -d out");
  ASSERT_EQ(o.status, 0) << o.output;
  auto files = tree_of(place() / "out");
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(files["c.txt"], std::string(5000, 'c'));
}

TEST_F(SfxRun, ArchiveFolderIsUsedButOnlyBelowTheCurrentFolder) {
  make_tree();
  // The stored folder mixes ".." parts with a drive letter that is not at its start.
  fs::path archive = build("app", "--sfx-structure --sfx-folder '..\\..\\C:\\Program Files\\App'");
  ASSERT_TRUE(block_of(archive));
  EXPECT_EQ(*block_of(archive)->extract_to, "..\\..\\C:\\Program Files\\App");
  Outcome o = run_sfx(archive, "--yes");
  ASSERT_EQ(o.status, 0) << o.output;
  // The ".." parts are dropped, and the C: that follows them stays a plain folder name, so the
  // tree lands in place()/C:/Program Files/App.
  EXPECT_EQ(tree_of(place() / "C:/Program Files/App"), source_tree());
  // An empty map here means nothing was written to root_/C:.
  EXPECT_EQ(tree_of(root_ / "C:"), (std::map<std::string, std::string>{}));
  // --dest overrides the archive's folder.
  o = run_sfx(archive, "--yes --dest mine");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place() / "mine"), source_tree());
}

TEST_F(SfxRun, ProgramRunsOnlyWithRunInTheFolderAndWithoutAShell) {
  make_tree();
  // The arguments hold one quoted two-word argument and one word full of shell characters.
  fs::path archive =
      build("app", "--sfx-structure --sfx-run touch --sfx-arguments '\"made by run\" x;touch${IFS}pwned'");
  Outcome o = run_sfx(archive, "--yes --dest out");
  ASSERT_EQ(o.status, 0) << o.output;
  // Without --run, the call is shown in quoted form along with "Not run", and nothing is started.
  EXPECT_NE(o.output.find("touch \"made by run\" x;touch${IFS}pwned"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("Not run"), std::string::npos) << o.output;
  EXPECT_FALSE(fs::exists(place() / "out/made by run"));

  // The second run extracts into the same out folder and also passes --overwrite.
  o = run_sfx(archive, "--yes --dest out --run --overwrite");
  ASSERT_EQ(o.status, 0) << o.output;
  // touch made its file inside out, so the program ran with the extraction folder as its working
  // folder.
  EXPECT_TRUE(fs::exists(place() / "out/made by run"));
  // Each argument is one file name: nothing was taken as a shell command.
  EXPECT_TRUE(fs::exists(place() / "out/x;touch${IFS}pwned"));
  // Had a shell read the line, `;` would end the first command and `touch${IFS}pwned` would create
  // a file named pwned, in out or in place().
  EXPECT_FALSE(fs::exists(place() / "out/pwned"));
  EXPECT_FALSE(fs::exists(place() / "pwned"));
}

TEST_F(SfxRun, ExtractedProgramIsPreferredAndMadeRunnable) {
  // The script writes "installed" into the file named by its first argument.
  write_file(source() / "src/setup.sh", "#!/bin/sh\necho installed > \"$1\"\n");
  // --sfx-run names the extracted script, not a program found on the search path.
  fs::path archive = build("app", "--sfx-run src/setup.sh --sfx-arguments done.txt --sfx-structure");
  Outcome o = run_sfx(archive, "--yes --run");
  ASSERT_EQ(o.status, 0) << o.output;
  // done.txt exists in place() with the script's text, so the extracted copy was run, and
  // therefore was runnable.
  EXPECT_EQ(read_file(place() / "done.txt"), "installed\n");
}

TEST_F(SfxRun, ProgramThatCannotStartGives127) {
  make_tree();
  // No program of this name exists, so starting it fails after extraction.
  fs::path archive = build("app", "--sfx-run no-such-program-for-sfx-tests");
  Outcome o = run_sfx(archive, "--yes --run -d out");
  // 127 matches the status shells give for a command that cannot be started.
  EXPECT_EQ(o.status, 127) << o.output;
  EXPECT_NE(o.output.find("Could not start"), std::string::npos) << o.output;
  // The failed start does not undo the extraction: all four files are in out.
  EXPECT_EQ(tree_of(place() / "out").size(), 4u);
}

TEST_F(SfxRun, RenamedWithoutExtensionStillExtractsAndLeavesNothingBehind) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  // The copy has no extension and sits in root_, outside place().
  fs::path renamed = root_ / "installer";
  fs::copy_file(archive, renamed);
  Outcome o = run_sfx(renamed, "--yes --dest out");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place() / "out"), source_tree());
  // The fixture's temporary folder is empty after the run.
  EXPECT_TRUE(fs::is_empty(temp()));
  // Its messages name the file it was started as.
  EXPECT_NE(o.output.find(renamed.string()), std::string::npos) << o.output;
}

TEST_F(SfxRun, UpdatedWithoutBuildSfxKeepsStubAndEntriesAndRunsWithDefaults) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure --sfx-folder inner");
  write_file(source() / "src/new.txt", "added later");
  // The update runs torvik without any --sfx option, adding src/new.txt to the existing app.EXE.
  Outcome o = run_in(source(), quoted(program("torvik")) + " -q app.EXE src/new.txt");
  ASSERT_EQ(o.status, 0) << o.output;
  std::string bytes = read_file(archive);
  std::string stub = stub_bytes();
  EXPECT_EQ(bytes.compare(0, stub.size(), stub), 0);
  EXPECT_TRUE(executable(archive));
  // The old block is not carried over: the stub runs with the defaults.
  EXPECT_FALSE(block_of(archive));
  o = run_sfx(archive, "--yes --dest out");
  ASSERT_EQ(o.status, 0) << o.output;
  auto files = tree_of(place() / "out");
  // Five files land flat, new.txt and b.bin at the top of out, even though the archive was built
  // with --sfx-structure and folder inner.
  EXPECT_EQ(files.size(), 5u);
  EXPECT_EQ(files["new.txt"], "added later");
  EXPECT_EQ(files["b.bin"], read_file(source() / "src/sub/b.bin"));
}

TEST_F(SfxRun, DamagedOrMissingBlockMeansDefaults) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure --sfx-folder inner");
  std::string bytes = read_file(archive);
  // Counts the 12 bytes at the file's end: "TV", one restore byte, a two-byte folder length, the
  // five bytes of "inner" and a two-byte block length.
  const std::size_t block = 2 + 1 + 2 + 5 + 2;  // "TV", restore, folder "inner", length
  ASSERT_EQ(bytes.compare(bytes.size() - block, 2, "TV"), 0);
  std::vector<std::string> variants;
  std::string damaged = bytes;
  // Overwrites the first signature byte.
  damaged[damaged.size() - block] = 'X';  // signature
  variants.push_back(damaged);
  damaged = bytes;
  // The last two bytes are the block length, and this changes one of them.
  damaged[damaged.size() - 2] += 1;  // length field
  variants.push_back(damaged);
  damaged = bytes;
  // Offset 4 is the second byte of the folder length field, so the stored length no longer fits
  // inside the block.
  damaged[damaged.size() - block + 4] = 100;  // folder length beyond the block
  variants.push_back(damaged);
  // Trailing bytes move the block away from the end of the file.
  variants.push_back(bytes + "trailing junk");
  // Cutting the last byte breaks the block length field.
  variants.push_back(bytes.substr(0, bytes.size() - 1));
  for (std::size_t i = 0; i < variants.size(); ++i) {
    fs::path copy = root_ / ("variant" + std::to_string(i) + ".exe");
    write_file(copy, variants[i]);
    // owner_all gives the copy read, write and execute permission, so it can be run.
    fs::permissions(copy, fs::perms::owner_all);
    fs::path out = place() / ("out" + std::to_string(i));
    // run_sfx runs in place(), so passing only outN puts the result at `out`.
    Outcome o = run_sfx(copy, "--yes --dest " + out.filename().string());
    ASSERT_EQ(o.status, 0) << i << o.output;
    auto files = tree_of(out);
    EXPECT_EQ(files.size(), 4u) << i;
    // a.txt sits at the top of outN rather than under inner/src, so each variant ran with the
    // defaults.
    EXPECT_EQ(files["a.txt"], "hello, self-extractor\n") << i;  // flat: no structure, no folder
  }
}

TEST_F(SfxRun, ListAndTestExtractNothing) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  Outcome list = run_sfx(archive, "--list");
  ASSERT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("src/sub/deeper/c.txt"), std::string::npos) << list.output;
  // --list shows full stored paths and a file count.
  EXPECT_NE(list.output.find("4 files"), std::string::npos) << list.output;
  Outcome test = run_sfx(archive, "--test");
  ASSERT_EQ(test.status, 0) << test.output;
  EXPECT_NE(test.output.find("OK src/sub/b.bin"), std::string::npos) << test.output;
  // Neither --list nor --test wrote anything into place().
  EXPECT_TRUE(fs::is_empty(place()));
}

TEST_F(SfxRun, DamagedEntryGivesTheLibraryCodeAndTheTableText) {
  // damaged.txt is expected to be the entry stored right after the stub, because the damage below
  // is aimed at that offset.
  write_file(source() / "src/damaged.txt", std::string(2000, 'z'));
  write_file(source() / "src/good.txt", "good");
  fs::path archive = build("app", "");
  std::string bytes = read_file(archive);
  std::size_t local = stub_bytes().size();
  ASSERT_EQ(bytes.compare(local, 4, "PK\x03\x04"), 0);
  auto le16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  // A ZIP local header is 30 fixed bytes, then the name (length at offset 26) and the extra field
  // (length at offset 28). For "src/damaged.txt" (15 bytes) with no extra field, the data starts
  // at local + 45.
  std::size_t data = local + 30 + le16(local + 26) + le16(local + 28);
  // Flips bits in the fourth byte of the entry's data.
  bytes[data + 3] ^= 0x55;
  write_file(archive, bytes);
  Outcome o = run_sfx(archive, "--test");
  // The library's warning 21 becomes the exit status, and its message names the entry.
  EXPECT_EQ(o.status, 21) << o.output;
  EXPECT_NE(o.output.find("warning 21: File has a bad table and cannot be extracted: src/damaged.txt"),
            std::string::npos)
      << o.output;
  // Testing goes on after the damaged entry.
  EXPECT_NE(o.output.find("OK src/good.txt"), std::string::npos) << o.output;
}

TEST_F(SfxRun, PasswordPromptReadsOneLineFromStandardInput) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure --sfx-password");
  ASSERT_TRUE(block_of(archive));
  // --sfx-password sets password_prompt in the block.
  EXPECT_TRUE(block_of(archive)->password_prompt);
  // The password line is taken by the prompt; the archive's entries are not
  // encrypted, so they extract whatever it was.
  Outcome o = run_sfx(archive, "--yes --dest out", "secret\n");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place() / "out"), source_tree());
  // The line is read from standard input but is not echoed, and with no terminal no "Password"
  // prompt is printed.
  EXPECT_EQ(o.output.find("secret"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("Password"), std::string::npos) << "no prompt without a terminal: " << o.output;
}

TEST_F(SfxRun, CommandLineMistakesAndHelp) {
  make_tree();
  fs::path archive = build("app", "");
  Outcome help = run_sfx(archive, "--help");
  EXPECT_EQ(help.status, 0);
  // The usage line names the file the stub was started as.
  EXPECT_NE(help.output.find("Usage: app.EXE"), std::string::npos) << help.output;
  Outcome bad = run_sfx(archive, "--bogus");
  // An unknown option gives status 1 and extracts nothing.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("unknown argument --bogus"), std::string::npos) << bad.output;
  EXPECT_TRUE(fs::is_empty(place()));
}

TEST_F(SfxRun, TorvikRefusesSfxSettingsItCannotWrite) {
  make_tree();
  // A 256-character --sfx-folder is refused with status 16, and no long.EXE is written.
  Outcome o = run_in(source(), quoted(program("torvik")) + " -q --sfx --sfx-folder " + std::string(256, 'd') + " long src");
  EXPECT_EQ(o.status, 16) << o.output;
  EXPECT_FALSE(fs::exists(source() / "long.EXE"));
  // --sfx-structure without --sfx is refused with status 2.
  o = run_in(source(), quoted(program("torvik")) + " -q --sfx-structure x.zip src");
  EXPECT_EQ(o.status, 2) << o.output;
  EXPECT_NE(o.output.find("need --sfx"), std::string::npos) << o.output;
}

}  // namespace

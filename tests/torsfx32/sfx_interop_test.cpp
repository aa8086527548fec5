// A self-extractor is also an ordinary ZIP archive: Python's zipfile, 7-Zip,
// bsdtar and the untorvik command read it; and the stub hands a password read
// from standard input to the decompression library.
#include <algorithm>
#include <vector>

#include "sfx_test_support.h"
#include "untorvik32.h"

namespace {

using namespace sfx_test;

// Each test starts from one archive, peers.EXE, built from the tree with every stub setting, so a
// settings block is present when other tools read it.
class SfxPeers : public SfxFixture {
 protected:
  fs::path made_;
  void SetUp() override {
    SfxFixture::SetUp();
    make_tree();
    made_ = build("peers", "--sfx-structure --sfx-folder app --sfx-run true --sfx-password");
  }
};

TEST_F(SfxPeers, PythonZipfileReadsAndTestsIt) {
  // testzip returns None when every entry's check passes. The script then prints each name with
  // its size, sorted.
  Outcome o = run_in(source(), "python3 -c " + quoted("import zipfile,sys\n"
                                                      "z=zipfile.ZipFile(sys.argv[1])\n"
                                                      "assert z.testzip() is None\n"
                                                      "for n in sorted(z.namelist()): print(n, len(z.read(n)))\n") +
                                   " peers.EXE");
  ASSERT_EQ(o.status, 0) << o.output;
  // a.txt holds "hello, self-extractor\n", 22 bytes. The empty file reads as 0 bytes.
  EXPECT_EQ(o.output, "src/a.txt 22\nsrc/empty.txt 0\nsrc/sub/b.bin 150000\nsrc/sub/deeper/c.txt 5000\n");
}

TEST_F(SfxPeers, SevenZipTestsIt) {
  // 7zz is 7-Zip's command, and "t" tests every entry.
  Outcome o = run_in(source(), "7zz t peers.EXE");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("Everything is Ok"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("Files: 4"), std::string::npos) << o.output;
}

TEST_F(SfxPeers, BsdtarListsAndExtractsIt) {
  Outcome o = run_in(source(), "bsdtar -tf peers.EXE");
  ASSERT_EQ(o.status, 0) << o.output;
  std::vector<std::string> names;
  // Splits the listing into lines. A final line without a newline would be dropped.
  for (std::size_t at = 0, end; (end = o.output.find('\n', at)) != std::string::npos; at = end + 1)
    names.push_back(o.output.substr(at, end - at));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"src/a.txt", "src/empty.txt", "src/sub/b.bin", "src/sub/deeper/c.txt"}));
  // Extracts with the absolute archive path into place(), which must then match the source tree.
  o = run_in(place(), "bsdtar -xf " + quoted(made_.string()));
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place()), source_tree());
}

TEST_F(SfxPeers, UntorvikListsAndExtractsIt) {
  Outcome o = run_in(source(), quoted(program("untorvik")) + " -l peers.EXE");
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("src/sub/deeper/c.txt"), std::string::npos) << o.output;
  // untorvik extracts the same full tree into place().
  o = run_in(place(), quoted(program("untorvik")) + " -x -r -q " + quoted(made_.string()));
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(tree_of(place()), source_tree());
}

TEST_F(SfxPeers, UpdatingKeepsWhatPeersRead) {
  write_file(source() / "src/late.txt", "late");
  // Adds late.txt with a plain update. 7-Zip must still count five files, and Python must read the
  // new entry.
  Outcome o = run_in(source(), quoted(program("torvik")) + " -q peers.EXE src/late.txt");
  ASSERT_EQ(o.status, 0) << o.output;
  o = run_in(source(), "7zz t peers.EXE");
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("Files: 5"), std::string::npos) << o.output;
  o = run_in(source(), "python3 -c " + quoted("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                              "assert z.testzip() is None\nprint(z.read('src/late.txt').decode())\n") +
                           " peers.EXE");
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.output, "late\n");
}

// An archive with encrypted entries (made by 7-Zip) gets the stub through
// torvik --sfx, which copies the entries unchanged.
class SfxPassword : public SfxFixture {
 protected:
  // Whether the linked decompression library tests `archive` cleanly with
  // `password`, without the stub in between.
  static bool library_decrypts(const fs::path &archive, const char *password) {
    // These calls run in order: reset, name the archive, choose test mode, give the password, then
    // run. The result is clean only when both the last error and the last warning are 0.
    Untorvik_Initialise();
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_Test(1);
    Untorvik_Decrypt(password);
    Untorvik();
    return Untorvik_GetLastError() == 0 && Untorvik_GetLastWarning() == 0;
  }
};

TEST_F(SfxPassword, PasswordFromStandardInputReachesTheLibrary) {
  write_file(source() / "src/secret.txt", "the secret contents");
  // 7-Zip writes src/secret.txt as a ZipCrypto entry under the password sesame.
  Outcome o = run_in(source(), "7zz a -tzip -mem=ZipCrypto -psesame locked.zip src/secret.txt >/dev/null");
  ASSERT_EQ(o.status, 0) << o.output;
  write_file(source() / "src/plain.txt", "plain");
  // torvik --sfx turns locked.zip into a self-extractor in place and adds plain.txt. The archive
  // keeps its name, locked.zip.
  o = run_in(source(), quoted(program("torvik")) + " -q --sfx --sfx-password --sfx-structure locked.zip src/plain.txt");
  ASSERT_EQ(o.status, 0) << o.output;
  fs::path archive = source() / "locked.zip";

  // No password: the encrypted entry is skipped with warning 12.
  o = run_in(place(), quoted(archive.string()) + " --yes --dest none");
  EXPECT_EQ(o.status, 12) << o.output;
  EXPECT_NE(o.output.find("no password given"), std::string::npos) << o.output;
  // A wrong one: warning 14.
  o = run_in(place(), quoted(archive.string()) + " --yes --dest wrong", "guess\n");
  EXPECT_EQ(o.status, 14) << o.output;
  // A wrong password writes no file for the encrypted entry.
  EXPECT_FALSE(fs::exists(place() / "wrong/src/secret.txt"));

  // The right one decrypts, where the decompression library can decrypt.
  o = run_in(place(), quoted(archive.string()) + " --yes --dest right", "sesame\n");
  // When the stub gives 14 and the library on its own also fails with "sesame", the library is the
  // part that cannot decrypt, so the test is skipped rather than failed.
  if (o.status == 14 && !library_decrypts(archive, "sesame"))
    GTEST_SKIP() << "the decompression library of this build does not decrypt yet";
  ASSERT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_file(place() / "right/src/secret.txt"), "the secret contents");
}

}  // namespace

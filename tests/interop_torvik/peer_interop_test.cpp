// Archives written by the compression library, read by the peers, and peer
// archives updated by the library: contents, names (spaces, UTF-8), empty
// files, folders, files past 64 KiB and 4 MiB, kept entries and comments,
// and encrypted archives read with the password.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Returns the shell's exit code with all output thrown away, or -1 when the shell did not end
// normally (for example when a signal killed it). Callers can then compare the result with 0
// without decoding a wait status.
int run_command(const std::string &command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `command -v` exits with 0 only when the program is found on PATH. The tests use this to skip,
// rather than fail, when a peer tool is not installed.
bool have(const char *program) { return run_command(std::string("command -v ") + program) == 0; }

// Single quotes keep a name such as "name with spaces.txt" together as one shell argument.
std::string quoted(const fs::path &p) { return "'" + p.string() + "'"; }

// Files and folders below `root`, relative, folders with a trailing "/".
std::map<std::string, std::string> tree_of(const fs::path &root) {
  // The map is keyed by relative path. Two trees compare equal only when they have the same names,
  // the same folders (empty ones included) and byte-identical files. The root itself is never a
  // key.
  std::map<std::string, std::string> out;
  for (auto &e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    // A folder maps to an empty string under its name plus "/". An empty folder is therefore still
    // a key, and a folder cannot collide with a file of the same name.
    if (e.is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = std::string(std::istreambuf_iterator<char>(std::ifstream(e.path(), std::ios::binary).rdbuf()), {});
  }
  return out;
}

class PeerTest : public TorvikSandbox {
 protected:
  void make_tree() {
    // The fixed seed makes the random bytes the same on every run, so any mismatch can be
    // reproduced.
    std::mt19937 random(12345);
    std::string mixed;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) {
      // Every third 4096-byte block is random and the rest repeat a 20-character phrase. Bytes
      // 0–4095 are random, 4096–12287 are text and 12288–16383 are random again. The result is 5
      // MiB of data that is partly compressible and partly not.
      mixed += (i / 4096) % 3 == 0 ? static_cast<char>(random() & 0xFF) : "the quick brown fox "[i % 20];
    }
    make_file("tree/empty.txt", "");
    make_file("tree/name with spaces.txt", "spaces in the name");
    make_file("tree/caf\xC3\xA9/na\xC3\xAFve \xE2\x9C\x93.txt", "utf-8 names");
    // The first 70000 bytes exceed 64 KiB and hold both random and text blocks.
    make_file("tree/sub/over64k.bin", mixed.substr(0, 70000));
    make_file("tree/sub/deeper/over4m.bin", mixed);
    make_file("tree/stored.ZIP", "already packed");
    // No file creates this folder, so it is made directly. It can come back from an archive only
    // if that archive carries a folder entry for it.
    fs::create_directories(work() / "tree/empty folder");
    // A Linux user's tree: dotfiles, and names that differ only in letter case.
    make_file("tree/.env", "SECRET_FILE=1");
    make_file("tree/.git/config", "[core]");
    // Each name of these pairs stays its own key in tree_of, so an extractor that merges or
    // overwrites either one makes the comparison fail.
    make_file("tree/case/xt_CONNMARK.h", "upper");
    make_file("tree/case/xt_connmark.h", "lower");
    make_file("tree/Dup/a", "first folder");
    make_file("tree/dup/a", "second folder");
  }

  // Extracts `zip` with the untorvik command, folders restored.
  int untorvik_extract(const fs::path &zip, const fs::path &out) {
    // The command runs with the host's own drives, not the sandbox's.
    std::string program = "env -u TORVIK_DRIVES '" + std::string(TORVIK_BINARY_DIR) + "/bin/untorvik'";
    return run_command(program + " -x -q -r -d " + quoted(out) + " " + quoted(zip));
  }

  // Writes tree/ into out.zip at `level` with folder entries, names relative
  // to tree/, encrypted when a password is given.
  void write_archive(int level, const char *password = nullptr) {
    // Every setting is made before Torvik() runs the job. The include pattern appends a backslash
    // and wildcard to the library's form of the tree path.
    Torvik_ArchiveName(lib(work() / "out.zip").c_str());
    Torvik_Include((lib(work() / "tree") + "\\*.*").c_str());
    Torvik_Recurse(1);
    Torvik_SaveStructure(1);
    // Without folder entries "empty folder" would not come back, and every tree comparison would
    // lack its key.
    Torvik_IncludeEmptyDirectoryEntries(1);
    Torvik_SetCompressionLevel(level);
    // With no password the archive is written unencrypted, so the plain and encrypted suites share
    // this helper.
    if (password) Torvik_Encrypt(password);
    Torvik();
    ASSERT_EQ(Torvik_GetLastError(), 0);
  }

  // Written by write_archive and read by every peer check.
  fs::path archive() const { return work() / "out.zip"; }
};

// The parameter is the compression level passed to write_archive; the instantiation below supplies
// 0 to 3.
class WrittenArchive : public PeerTest, public testing::WithParamInterface<int> {};

TEST_P(WrittenArchive, PythonZipfileReadsIdenticalContents) {
  make_tree();
  write_archive(GetParam());
  fs::path out = work() / "py";
  // testzip returns the name of the first entry whose data fails its check, or None. The assert
  // puts that name into the failure.
  std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "bad = z.testzip()\n"
      "assert bad is None, bad\n"
      "z.extractall(sys.argv[2])\n";
  write_host(work() / "check.py", script);
  // The archive and target folder reach the script as argv[1] and argv[2]. A failed assert exits
  // non-zero, and that fails this check.
  ASSERT_EQ(run_command("python3 " + quoted(work() / "check.py") + " " + quoted(archive()) + " " + quoted(out)), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

TEST_P(WrittenArchive, SevenZipTestsItClean) {
  // Skipping keeps the suite usable where 7zz is absent.
  if (!have("7zz")) GTEST_SKIP() << "7zz is not installed";
  make_tree();
  write_archive(GetParam());
  // `7zz t` decodes every entry and checks it without writing files.
  EXPECT_EQ(run_command("7zz t " + quoted(archive())), 0);
  fs::path out = work() / "7z";
  // The quoted folder follows -o directly, with no space.
  ASSERT_EQ(run_command("7zz x -o" + quoted(out) + " " + quoted(archive())), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

TEST_P(WrittenArchive, BsdtarExtractsIdenticalContents) {
  if (!have("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  make_tree();
  write_archive(GetParam());
  fs::path out = work() / "bsd";
  // The target folder is created beforehand because bsdtar's -C changes into it rather than making
  // it.
  fs::create_directories(out);
  ASSERT_EQ(run_command("bsdtar -xf " + quoted(archive()) + " -C " + quoted(out)), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

TEST_P(WrittenArchive, UntorvikRestoresTheSameTree) {
  make_tree();
  write_archive(GetParam());
  fs::path out = work() / "ours";
  // If extraction fails, the test stops here, so the tree comparison never runs on partial output.
  ASSERT_EQ(untorvik_extract(archive(), out), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

INSTANTIATE_TEST_SUITE_P(Levels, WrittenArchive, testing::Values(0, 1, 2, 3));

// Describes one peer: name becomes the test-name suffix, program is what have() probes, and
// command is the shell text run in the working folder.
struct TreeWriter {
  const char *name;
  const char *program;
  std::string command;  // writes peer.zip from the folder "tree" in the working folder
};

class PeerTreeRoundTrip : public PeerTest, public testing::WithParamInterface<TreeWriter> {};

// Whatever a peer archives of a Linux tree comes back through us unchanged.
TEST_P(PeerTreeRoundTrip, UntorvikExtractsThePeersArchiveToTheSameTree) {
  if (!have(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
  make_tree();
  // Running inside work() makes the peer store names that begin with "tree/". That is why the
  // comparison below looks inside out/tree.
  ASSERT_EQ(run_command("cd " + quoted(work()) + " && " + GetParam().command), 0);
  fs::path out = work() / "ours";
  ASSERT_EQ(untorvik_extract(work() / "peer.zip", out), 0);
  EXPECT_EQ(tree_of(out / "tree"), tree_of(work() / "tree"));
}

// The Python writer adds every folder and file it walks (d+f), so empty folders get entries. The
// lambda turns each name into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerTreeRoundTrip,
    testing::Values(TreeWriter{"python", "python3",
                               "python3 -c \"import zipfile,os\n"
                               "z=zipfile.ZipFile('peer.zip','w',zipfile.ZIP_DEFLATED)\n"
                               "[z.write(os.path.join(r,n)) for r,d,f in os.walk('tree') for n in d+f]\n"
                               "z.close()\""},
                    TreeWriter{"sevenzip", "7zz", "7zz a -tzip peer.zip tree"},
                    TreeWriter{"bsdtar", "bsdtar", "bsdtar -cf peer.zip --format zip tree"}),
    [](const testing::TestParamInfo<TreeWriter> &info) { return std::string(info.param.name); });

// Image volumes renamed to the split-archive names (set.z01, set.z02, ...,
// the last one set.zip) are one archive to 7-Zip.
TEST_F(PeerTest, SevenZipReadsImageVolumesAsASplitArchive) {
  if (!have("7zz")) GTEST_SKIP() << "7zz is not installed";
  make_tree();
  fs::path images = work() / "images";
  Torvik_ArchiveName(lib(images / "set.zip").c_str());
  Torvik_Include((lib(work() / "tree") + "\\*.*").c_str());
  Torvik_Recurse(1);
  Torvik_SaveStructure(1);
  Torvik_IncludeEmptyDirectoryEntries(1);
  // With image output, each volume lands in a numbered subfolder of images; the loop below expects
  // this layout.
  Torvik_Span(1);
  Torvik_SpanCreateImages(1);
  // Both volume sizes use the same fixed value. The 5 MiB tree must fill at least two volumes,
  // which the assert below requires.
  Torvik_SpanSizes(1457664, 1457664);
  Torvik();
  ASSERT_EQ(Torvik_GetLastError(), 0);

  fs::path split = work() / "split";
  fs::create_directories(split);
  std::vector<fs::path> volumes;
  // Volume n is looked for in a three-digit folder: 1 gives "001", 9 gives "009", 10 gives "010".
  // Collection stops at the first number that does not exist.
  for (unsigned n = 1; fs::exists(images / (std::string(n < 10 ? "00" : "0") + std::to_string(n)) / "set.zip"); ++n)
    volumes.push_back(images / (std::string(n < 10 ? "00" : "0") + std::to_string(n)) / "set.zip");
  ASSERT_GE(volumes.size(), 2u);
  // Every volume but the last becomes set.zNN with a two-digit number. Three volumes give set.z01,
  // set.z02 and then set.zip for the last.
  for (std::size_t i = 0; i + 1 < volumes.size(); ++i)
    fs::copy_file(volumes[i], split / ("set.z" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1)));
  fs::copy_file(volumes.back(), split / "set.zip");

  // Naming set.zip makes 7-Zip read the .zNN parts in front of it as one archive.
  EXPECT_EQ(run_command("7zz t " + quoted(split / "set.zip")), 0);
  fs::path out = work() / "7z";
  ASSERT_EQ(run_command("7zz x -o" + quoted(out) + " " + quoted(split / "set.zip")), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

// The password has a space and a byte above 0x7F (UTF-8, as the peers take
// it from a command line).
constexpr const char *peer_password = "s3cret p\xC3\xA4ss";

class EncryptedArchive : public PeerTest, public testing::WithParamInterface<int> {};

TEST_P(EncryptedArchive, PythonZipfileTestsAndExtractsItWithThePassword) {
  make_tree();
  // The same writer runs with the password, so each level is also checked encrypted.
  write_archive(GetParam(), peer_password);
  fs::path out = work() / "py";
  // The script first requires flag bit 0 on every entry, then tests and extracts using argv[3].
  // Finally, reading one entry with a wrong password must raise, and reaching sys.exit(3) means
  // the wrong password was accepted. The entry name is relative to tree/ because structure is
  // saved relative to it.
  std::string script =
      "import sys, zipfile, zlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert all(i.flag_bits & 1 for i in z.infolist())\n"
      "z.setpassword(sys.argv[3].encode())\n"
      "bad = z.testzip()\n"
      "assert bad is None, bad\n"
      "z.extractall(sys.argv[2])\n"
      "try:\n"
      "    z.setpassword(b'wrong')\n"
      "    z.read('sub/over64k.bin')\n"
      "    sys.exit(3)\n"
      "except (RuntimeError, zipfile.BadZipFile, zlib.error):\n"
      "    pass\n";
  write_host(work() / "check.py", script);
  // The password goes in single quotes so its space stays inside one argument. In the script,
  // .encode() turns it back into the same UTF-8 bytes.
  ASSERT_EQ(run_command("python3 " + quoted(work() / "check.py") + " " + quoted(archive()) + " " + quoted(out) +
                        " '" + peer_password + "'"),
            0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

TEST_P(EncryptedArchive, SevenZipTestsAndExtractsItWithThePassword) {
  if (!have("7zz")) GTEST_SKIP() << "7zz is not installed";
  make_tree();
  write_archive(GetParam(), peer_password);
  // The password follows -p with no space, and the whole option is quoted because the password
  // contains a space.
  EXPECT_EQ(run_command("7zz t '-p" + std::string(peer_password) + "' " + quoted(archive())), 0);
  // A wrong password must make the test fail, which shows the entries are really encrypted.
  EXPECT_NE(run_command("7zz t -pwrong " + quoted(archive())), 0);
  fs::path out = work() / "7z";
  ASSERT_EQ(run_command("7zz x '-p" + std::string(peer_password) + "' -o" + quoted(out) + " " + quoted(archive())), 0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

TEST_P(EncryptedArchive, BsdtarExtractsItWithThePassphrase) {
  if (!have("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  make_tree();
  write_archive(GetParam(), peer_password);
  fs::path out = work() / "bsd";
  fs::create_directories(out);
  ASSERT_EQ(run_command("bsdtar -xf " + quoted(archive()) + " --passphrase '" + peer_password + "' -C " +
                        quoted(out)),
            0);
  EXPECT_EQ(tree_of(out), tree_of(work() / "tree"));
}

INSTANTIATE_TEST_SUITE_P(Levels, EncryptedArchive, testing::Values(0, 1, 2, 3));

struct PeerWriter {
  const char *name;
  const char *program;
  // Builds peer.zip from the folder "src" in the working folder.
  std::string command;
};

// The parameter picks the peer that writes peer.zip; the library then adds one file to that
// archive.
class PeerArchiveUpdate : public PeerTest, public testing::WithParamInterface<PeerWriter> {};

TEST_P(PeerArchiveUpdate, KeepsPeerEntriesByteForByteAndTheComment) {
  const PeerWriter &peer = GetParam();
  if (!have(peer.program)) GTEST_SKIP() << peer.program << " is not installed";
  // Files of 3003, 20000 and 5 bytes, one of them in a subfolder. The repeated bytes make the
  // first two compressible.
  make_file("src/one.txt", std::string(3000, 'o') + "one");
  make_file("src/dir/two.bin", std::string(20000, '\x02'));
  make_file("src/three.txt", "three");
  ASSERT_EQ(run_command("cd " + quoted(work()) + " && " + peer.command), 0) << peer.command;
  fs::path zip = work() / "peer.zip";
  // The raw bytes are kept so that each kept entry's header and data can be compared byte for byte
  // after the update.
  std::string before = read_host(zip);
  ReadArchive original = read_zip(before);
  ASSERT_TRUE(original.ok) << original.error;

  make_file("added/new.txt", "new entry");
  Torvik_ArchiveName(lib(zip).c_str());
  Torvik_Include((lib(work() / "added") + "\\new.txt").c_str());
  // With structure off, new.txt is stored under its bare name.
  Torvik_SaveStructure(0);
  // Only one file is added, so the run must report 1.
  EXPECT_EQ(Torvik(), 1);
  ASSERT_EQ(Torvik_GetLastError(), 0);

  std::string after = read_host(zip);
  ReadArchive updated = read_zip(after);
  ASSERT_TRUE(updated.ok) << updated.error;
  EXPECT_EQ(updated.comment, original.comment);
  // Kept entries keep their order, so index i is the same entry in both lists and the new entry
  // comes last.
  ASSERT_EQ(updated.entries.size(), original.entries.size() + 1);
  // Every kept entry's local header and data are the same bytes.
  for (std::size_t i = 0; i < original.entries.size(); ++i) {
    const auto &o = original.entries[i];
    const auto &u = updated.entries[i];
    EXPECT_EQ(u.name, o.name);
    EXPECT_EQ(u.data, o.data);
    // A ZIP local header has 30 fixed bytes, with the name and extra-field lengths at offsets 26
    // and 28, followed by the name, the extra field and the compressed data. For example, an
    // 11-byte name, no extra field and 100 compressed bytes give 141 bytes to compare.
    std::size_t length = 30 + le16(before, o.offset + 26) + le16(before, o.offset + 28) + o.compressed;
    // Each entry is read from its own offset in each file, so entries may move while their bytes
    // must not change.
    EXPECT_EQ(after.substr(u.offset, length), before.substr(o.offset, length)) << o.name;
  }
  EXPECT_EQ(updated.entries.back().data, "new entry");
  if (have("7zz")) {
    EXPECT_EQ(run_command("7zz t " + quoted(zip)), 0);
  }
  // Unlike 7zz, Python is checked without a have() probe.
  write_host(work() / "check.py", "import sys, zipfile\nassert zipfile.ZipFile(sys.argv[1]).testzip() is None\n");
  EXPECT_EQ(run_command("python3 " + quoted(work() / "check.py") + " " + quoted(zip)), 0);
}

// The M flag stops jar from adding a manifest, so the archive holds only what is under src.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerArchiveUpdate,
    testing::Values(
        PeerWriter{"python", "python3",
                   "python3 -c \"import zipfile,os\n"
                   "z=zipfile.ZipFile('peer.zip','w',zipfile.ZIP_DEFLATED)\n"
                   "[z.write(os.path.join(r,f)) for r,d,fs in os.walk('src') for f in sorted(fs)]\n"
                   "z.comment=b'made by python'\nz.close()\""},
        PeerWriter{"sevenzip", "7zz", "7zz a -tzip peer.zip src"},
        PeerWriter{"bsdtar", "bsdtar", "bsdtar -cf peer.zip --format zip src"},
        PeerWriter{"jar", "jar", "jar cfM peer.zip src"}),
    [](const testing::TestParamInfo<PeerWriter> &info) { return std::string(info.param.name); });

}  // namespace

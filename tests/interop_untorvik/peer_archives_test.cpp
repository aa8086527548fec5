// Interop: archives made by the peer programs from a small source tree (some
// encrypted) are listed, tested and extracted through the C API, and every
// entry must match what Python's zipfile reports for the same archive (name,
// size, CRC-32) and the file it was made from.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "untorvik32.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the exact bytes for the CRC and content checks.
std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parent folders are created first, so a nested path such as data/deep/nested/file.txt can be
// written directly. trunc replaces any earlier content.
void write_file(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Starting from 0, zlib's crc32 yields the CRC-32 that ZIP stores and Python reports, so the
// result compares directly with PeerEntry::crc.
uint32_t crc_of(const std::string &data) {
  return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
}

bool have_program(const std::string &name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the raw std::system status; callers only compare it with 0.
int shell(const std::string &command) { return std::system(command.c_str()); }

std::string quoted(const fs::path &p) {
  std::string q(1, '\'');
  q += p.string();
  q += '\'';
  return q;
}

// Python's view of an archive: one line per entry, "name<TAB>is_dir<TAB>crc<TAB>size".
constexpr const char *reference_script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print("%s\t%d\t%d\t%d" % (i.filename, 1 if i.is_dir() else 0, i.CRC, i.file_size))
)";

// Writes SRC in one of three modes. "stored" and "deflated" write to the target file; "streamed"
// writes deflated data to stdout, which zipfile cannot seek, so each entry ends with a data
// descriptor. Folders are added as "rel/", and normpath turns "./readme.txt" into "readme.txt".
constexpr const char *python_writer = R"(
import os, sys, zipfile
mode, src, target = sys.argv[1], sys.argv[2], sys.argv[3]
method = zipfile.ZIP_STORED if mode == "stored" else zipfile.ZIP_DEFLATED
out = sys.stdout.buffer if mode == "streamed" else open(target, "wb")
with zipfile.ZipFile(out, "w", method) as z:
    for root, dirs, files in sorted(os.walk(src)):
        dirs.sort()
        rel = os.path.relpath(root, src)
        if rel != ".":
            z.write(root, rel + "/")
        for f in sorted(files):
            z.write(os.path.join(root, f), os.path.normpath(os.path.join(rel, f)))
)";

// Append mode reopens the finished archive only to set its comment to argv[2], which the test then
// expects the library to report.
constexpr const char *comment_writer = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "a") as z:
    z.comment = sys.argv[2].encode()
)";

// What Python reports for one entry; the map in reference() holds these keyed by name.
struct PeerEntry {
  bool is_dir;
  uint32_t crc;
  uint64_t size;
};

struct Message {
  int kind;
  std::string text;
};

// The first argument is ignored. `user` carries the address of the std::vector<Message> given at
// install time, and every message is copied in with its kind.
int16_t record(int32_t, int32_t kind, const char *text, intptr_t user) {
  reinterpret_cast<std::vector<Message> *>(user)->push_back({kind, text});
  return 0;
}

// Splits at every separator and keeps empty fields: "a||b" gives {"a", "", "b"}, "x|" gives {"x",
// ""} and "" gives {""}. Field positions therefore stay fixed.
std::vector<std::string> split(const std::string &text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

struct PeerCase {
  const char *label;
  const char *program;  // skipped when missing
  // Shell command making ARCHIVE from SRC; {src}, {archive}, {script} are replaced.
  std::string command;
  std::string comment;  // added with Python afterwards when not empty
  std::string password;  // the entries are encrypted with it when not empty
};

// Makes gtest print the label for a failing parameter instead of its raw bytes.
void PrintTo(const PeerCase &c, std::ostream *os) { *os << c.label; }

class PeerArchive : public testing::TestWithParam<PeerCase> {
 protected:
  void SetUp() override {
    // The tag is drawn once per process and the counter grows with each test, so separate runs and
    // successive tests get separate folders.
    static unsigned tag = std::random_device{}();
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("untorvik_interop_" + std::to_string(tag) + "_" + std::to_string(counter++));
    fs::remove_all(dir_);
    make_source_tree(dir_ / "src");
    write_file(dir_ / "reference.py", reference_script);
    write_file(dir_ / "writer.py", python_writer);
    write_file(dir_ / "comment.py", comment_writer);
    // The library is reset before the callback is installed. The callback gets the address of
    // messages_, which lives as long as the fixture.
    Untorvik_Initialise();
    Untorvik_InstallCallbackEx(&record, reinterpret_cast<intptr_t>(&messages_));
  }
  void TearDown() override {
    Untorvik_InstallCallback(nullptr);
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing during teardown.
    fs::remove_all(dir_, ec);
  }

  static void make_source_tree(const fs::path &src) {
    std::string text;
    // Numbered lines keep every line distinct yet compressible; the loop stops once the text
    // reaches 20000 bytes.
    for (int i = 0; text.size() < 20000; ++i)
      text += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.\n";
    write_file(src / "readme.txt", text);
    // Seed 7 fixes 70000 random bytes, past 64 KiB and barely compressible; zeros.bin below is the
    // opposite case.
    std::mt19937 rng(7);
    std::string noise(70000, '\0');
    for (auto &c : noise) c = static_cast<char>(rng());
    write_file(src / "data" / "noise.bin", noise);
    write_file(src / "data" / "zeros.bin", std::string(100000, '\0'));
    write_file(src / "data" / "deep" / "nested" / "file.txt", "nested\n");
    write_file(src / "empty.txt", "");
    std::ifstream prose(fs::path(TORVIK_CORPUS_DIR) / "prose.txt", std::ios::binary);
    std::string sample(300000, '\0');
    prose.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    // gcount gives the bytes actually read, at most 300000. When none were read, the sample is
    // left out of the tree.
    sample.resize(static_cast<std::size_t>(prose.gcount()));
    if (!sample.empty()) write_file(src / "corpus" / "prose_sample.txt", sample);
  }

  // Runs the Python listing into reference.txt and parses it, skipping any line without exactly
  // four fields. Slashes become backslashes to match the library's names, so "data/deep/" becomes
  // "data\deep\".
  std::map<std::string, PeerEntry> reference(const fs::path &archive) {
    std::map<std::string, PeerEntry> out;
    fs::path listing = dir_ / "reference.txt";
    EXPECT_EQ(shell("python3 " + quoted(dir_ / "reference.py") + " " + quoted(archive) + " > " + quoted(listing)), 0);
    std::istringstream lines(read_file(listing));
    std::string line;
    while (std::getline(lines, line)) {
      auto f = split(line, '\t');
      if (f.size() != 4) continue;
      std::string name = f[0];
      std::replace(name.begin(), name.end(), '/', '\\');
      // is_dir is true only for "1". Because the map is keyed by name, a repeated name keeps its
      // last line.
      out[name] = {f[1] == "1", static_cast<uint32_t>(std::stoul(f[2])), std::stoull(f[3])};
    }
    return out;
  }

  std::vector<std::string> texts(int kind) const {
    std::vector<std::string> out;
    for (const auto &m : messages_)
      if (m.kind == kind) out.push_back(m.text);
    return out;
  }

  fs::path dir_;
  std::vector<Message> messages_;
};

TEST_P(PeerArchive, IsListedTestedAndExtractedAsThePeerReportsIt) {
  const auto &c = GetParam();
  if (!have_program(c.program)) GTEST_SKIP() << c.program << " is not installed";
  fs::path archive = dir_ / "peer.zip";
  std::string command = c.command;
  // Replaces every occurrence, so a placeholder used twice is filled both times.
  auto replace = [&](const std::string &key, const std::string &value) {
    for (std::size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  };
  replace("{src}", quoted(dir_ / "src"));
  replace("{archive}", quoted(archive));
  replace("{script}", quoted(dir_ / "writer.py"));
  // Running inside src makes the shell expand "*" to relative names, so peers store "readme.txt"
  // rather than a full path. All peer output is discarded.
  ASSERT_EQ(shell("cd " + quoted(dir_ / "src") + " && (" + command + ") >/dev/null 2>&1"), 0) << command;
  if (!c.comment.empty()) {
    ASSERT_EQ(shell("python3 " + quoted(dir_ / "comment.py") + " " + quoted(archive) + " '" + c.comment + "'"), 0);
  }
  auto peer = reference(archive);
  ASSERT_FALSE(peer.empty());
  // Extraction is expected to report only files, so folder entries are not counted here.
  std::size_t files = std::count_if(peer.begin(), peer.end(), [](const auto &e) { return !e.second.is_dir; });

  auto set_password = [&] {
    // Only the encrypted cases set a password, and it is set before each run that reads entry
    // data.
    if (!c.password.empty()) Untorvik_Decrypt(c.password.c_str());
  };

  // Listing: every entry with the peer's name, size and CRC.
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_View(1);
  // The listing counts every entry, folders included, and must raise no error.
  EXPECT_EQ(Untorvik(), static_cast<int32_t>(peer.size()));
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  auto listed = texts(21);
  // There must be exactly one kind-21 message per entry.
  ASSERT_EQ(listed.size(), peer.size());
  for (const auto &text : listed) {
    auto f = split(text, '|');
    // Fields 1 (folder), 2 (file name), 3 (size) and 11 (CRC) are used below, so at least 12 must
    // be present.
    ASSERT_GE(f.size(), 12u);
    // A folder entry carries its whole name in the folder field.
    bool whole = !f[1].empty() && f[1].back() == '\\';
    // Folder entry f[1]="data\deep\" is taken whole. f[1]="data" with f[2]="noise.bin" gives
    // "data\noise.bin", and an empty f[1] gives just f[2].
    std::string name = whole ? f[1] : (f[1].empty() ? f[2] : f[1] + "\\" + f[2]);
    auto it = peer.find(name);
    ASSERT_NE(it, peer.end()) << name;
    EXPECT_EQ(std::stoull(f[3]), it->second.size) << name;
    char crc[9];
    // %.8x pads to eight lowercase hex digits, so CRC 0x1a2b becomes "00001a2b", the form compared
    // with field 11.
    std::snprintf(crc, sizeof crc, "%.8x", it->second.crc);
    EXPECT_EQ(f[11], crc) << name;
  }
  if (!c.comment.empty()) {
    // Exactly one kind-11 message is expected, and it must contain the comment text.
    auto comments = texts(11);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_NE(comments[0].find(c.comment), std::string::npos);
  }

  // Testing: every file entry decodes with its CRC.
  messages_.clear();
  // The archive name is set again for each run, and the password before the action is chosen.
  Untorvik_ArchiveName(archive.string().c_str());
  set_password();
  Untorvik_Test(1);
  // Testing must count every entry, folders included, with no error and no warning.
  EXPECT_EQ(Untorvik(), static_cast<int32_t>(peer.size()));
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);

  // Extraction: the files are the peer's entries and the sources they came from.
  messages_.clear();
  fs::path out = dir_ / "out";
  fs::create_directories(out);
  Untorvik_ArchiveName(archive.string().c_str());
  set_password();
  Untorvik_ExtractTo(out.string().c_str());
  Untorvik_RestoreStructure(1);
  // Extraction must count only files, matching `files` above.
  EXPECT_EQ(Untorvik(), static_cast<int32_t>(files));
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  for (const auto &[name, entry] : peer) {
    std::string host = name;
    std::replace(host.begin(), host.end(), '\\', '/');
    if (entry.is_dir) {
      EXPECT_TRUE(fs::is_directory(out / host)) << host;
      continue;
    }
    std::string bytes = read_file(out / host);
    EXPECT_EQ(bytes.size(), entry.size) << host;
    EXPECT_EQ(crc_of(bytes), entry.crc) << host;
    // An entry with no source file, such as a manifest that jar adds, is checked only against
    // Python's size and CRC.
    if (fs::exists(dir_ / "src" / host)) {
      // EXPECT_TRUE on == avoids printing whole file contents when a mismatch occurs.
      EXPECT_TRUE(bytes == read_file(dir_ / "src" / host)) << host;
    }
  }
}

std::vector<PeerCase> peer_cases() {
  // Fixed recipes: Python's three modes, bsdtar, jar compressed and stored (cf0), and encrypted
  // archives whose last field holds the password the recipe uses.
  std::vector<PeerCase> cases = {
      {"python_stored", "python3", "python3 {script} stored {src} {archive}", "", ""},
      {"python_deflated", "python3", "python3 {script} deflated {src} {archive}", "", ""},
      {"python_streamed", "python3", "python3 {script} streamed {src} - | cat > {archive}", "", ""},
      {"bsdtar", "bsdtar", "bsdtar -cf {archive} --format zip *", "", ""},
      {"jar", "jar", "jar cf {archive} *", "", ""},
      {"jar_stored", "jar", "jar cf0 {archive} *", "", ""},
      // Traditional encryption: stored and deflated with the CRC as check,
      // and written to a pipe (flag bit 3, data descriptors, the time as check).
      // (7zz takes only ASCII passwords for this method; bsdtar takes UTF-8.)
      {"7zz_zipcrypto_stored", "7zz", "7zz a -tzip -mx=0 -mem=ZipCrypto '-ppass 1' {archive} *", "", "pass 1"},
      {"7zz_zipcrypto_deflated", "7zz", "7zz a -tzip -mx=5 -mem=ZipCrypto '-ppass 1' {archive} *", "", "pass 1"},
      {"7zz_zipcrypto_streamed", "7zz", "7zz a -tzip -mx=5 -mem=ZipCrypto -ppw -so piped.zip * > {archive}", "",
       "pw"},
      {"bsdtar_zipcrypt_deflated", "bsdtar",
       "bsdtar -cf {archive} --format zip --options zip:encryption=zipcrypt --passphrase 'p\xC3\xA4ss' *", "",
       "p\xC3\xA4ss"},
      {"bsdtar_zipcrypt_stored", "bsdtar",
       "bsdtar -cf {archive} --format zip --options zip:encryption=zipcrypt,zip:compression=store "
       "--passphrase pw *",
       "", "pw"},
  };
  // PeerCase keeps labels as const char*, and these literals outlive peer_cases.
  static const char *labels[] = {"7zz_mx0", "7zz_mx1", "7zz_mx2", "7zz_mx3", "7zz_mx4",
                                 "7zz_mx5", "7zz_mx6", "7zz_mx7", "7zz_mx8", "7zz_mx9"};
  for (int level = 0; level <= 9; ++level) {
    // Levels 0, 3, 6 and 9 also get an archive comment, so comment reporting is checked across the
    // level range.
    cases.push_back({labels[level], "7zz", "7zz a -tzip -mx=" + std::to_string(level) + " {archive} *",
                     level % 3 == 0 ? "made by 7-Zip at level " + std::to_string(level) : "", ""});
  }
  return cases;
}

// ValuesIn takes the whole vector, and the lambda makes each label the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Peers, PeerArchive, testing::ValuesIn(peer_cases()),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace

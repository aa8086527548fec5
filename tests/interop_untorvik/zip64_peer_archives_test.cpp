// Interop: peers' archives that need ZIP64 records for their number of
// entries or that carry ZIP64 extra blocks on small entries, listed, tested
// and extracted through the C API; every entry must be there, as the peer
// wrote it.
#include <gtest/gtest.h>

#include <set>

#include "peer_support.h"

namespace {

using namespace peer_support;

// Entry i holds the text of i, in a folder per thousand entries.
constexpr const char *many_entries_writer = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr("d%03d/f%05d.txt" % (i // 1000, i), str(i))
)";

std::size_t regular_files_below(const fs::path &folder) {
  std::size_t count = 0;
  for (const auto &item : fs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) ++count;
  return count;
}

// More than the end record's 16-bit count can hold: Python writes a ZIP64
// end record, and the classic record says 0xFFFF. Reading only that many
// would lose two entries without a word.
TEST(PeerManyEntries, AllOfThe65537EntriesPythonWroteAreListedTestedAndExtracted) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 is not installed";
  constexpr int count = 65537;
  PeerFolder dir("untorvik_many_");
  const fs::path archive = dir / "many.zip";
  ASSERT_EQ(dir.python(many_entries_writer, quoted(archive) + " " + std::to_string(count)), 0);

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_View(1);
  EXPECT_EQ(Untorvik(), count);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  const auto listed = dir.texts(TORVIK_MSG_ENTRY_LISTED);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(count));
  std::set<std::string> names;
  for (const auto &text : listed) {
    auto f = split(text, '|');
    ASSERT_GE(f.size(), 4u);
    names.insert(f[1] + "\\" + f[2]);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(count));
  EXPECT_TRUE(names.count("d065\\f65536.txt"));
  // The command's listing counts them all and exits 0.
  const fs::path listing = dir / "listing.txt";
  ASSERT_EQ(shell(quoted(fs::path(TORVIK_BINARY_DIR) / "bin" / "untorvik") + " -l " + quoted(archive) + " > " +
                  quoted(listing)),
            0);
  EXPECT_NE(read_file(listing).find(" 65537 entries\n"), std::string::npos);

  dir.messages.clear();
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), count);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(dir.texts(TORVIK_MSG_ENTRY_TESTED).size(), static_cast<std::size_t>(count));

  dir.messages.clear();
  const fs::path out = dir / "out";
  fs::create_directories(out);
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_ExtractTo(out.string().c_str());
  Untorvik_RestoreStructure(1);
  EXPECT_EQ(Untorvik(), count);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(regular_files_below(out), static_cast<std::size_t>(count));
  EXPECT_EQ(read_file(out / "d065" / "f65536.txt"), "65536");
  EXPECT_EQ(read_file(out / "d000" / "f00000.txt"), "0");
}

// Small entries with ZIP64 blocks that the peer forces: Python writes a
// ZIP64 block in the local record of an entry opened for writing with
// force_zip64 and asks for version 4.5, while its central record holds
// every field in full.
struct ForcedCase {
  const char *label;
  const char *method;  // zipfile's constant
};

void PrintTo(const ForcedCase &c, std::ostream *os) { *os << c.label; }

constexpr const char *forced_writer = R"(
import sys, zipfile
method = getattr(zipfile, sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", method) as z:
    with z.open("forced.txt", "w", force_zip64=True) as f:
        f.write(b"an entry with ZIP64 records it does not need\n" * 500)
    z.writestr("plain.txt", b"plain")
)";

class PeerForcedZip64 : public testing::TestWithParam<ForcedCase> {};

TEST_P(PeerForcedZip64, EntriesWithForcedZip64RecordsAreReadLikeAnyOther) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 is not installed";
  PeerFolder dir("untorvik_forced_");
  const fs::path archive = dir / "forced.zip";
  ASSERT_EQ(dir.python(forced_writer, quoted(archive) + " " + GetParam().method), 0);
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "an entry with ZIP64 records it does not need\n";

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_View(1);
  EXPECT_EQ(Untorvik(), 2);
  const auto listed = dir.texts(TORVIK_MSG_ENTRY_LISTED);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(split(listed[0], '|').at(3), std::to_string(expected.size()));
  // The version the entry asks for: 4.5.
  EXPECT_EQ(split(listed[0], '|').at(14), "4.5");

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), 2);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);

  const fs::path out = dir / "out";
  fs::create_directories(out);
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_ExtractTo(out.string().c_str());
  EXPECT_EQ(Untorvik(), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_TRUE(read_file(out / "forced.txt") == expected);
  EXPECT_EQ(read_file(out / "plain.txt"), "plain");
}

INSTANTIATE_TEST_SUITE_P(Methods, PeerForcedZip64,
                         testing::Values(ForcedCase{"stored", "ZIP_STORED"}, ForcedCase{"deflated", "ZIP_DEFLATED"}),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace

// Tests of wildcard matching and of the FindFirst/FindNext-like search:
// matches, order, attributes, sizes and times of the entries found.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/volumes.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;

// One matching case: pattern, file name, and whether they must match.
struct WildcardCase {
  const char *pattern, *name;
  bool matches;
};

// Prints both strings quoted so failures show empty patterns and names.
std::ostream &operator<<(std::ostream &out, const WildcardCase &c) {
  return out << '"' << c.pattern << "\" vs \"" << c.name << '"';
}

class Wildcard : public testing::TestWithParam<WildcardCase> {};

// Matching ignores case, as "*.txt" against "notes.TXT" shows.
TEST_P(Wildcard, FollowsTheOriginalPlatformRules) {
  EXPECT_EQ(platform::wildcard_match(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

// Dots are special at the end: "*.*" and "notes.*" also match names with no dot ("readme",
// "notes"), while "*." matches only names without one. "?" needs exactly one character ("?.c"
// misses both "ab.c" and ".c"), and an empty pattern matches only an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcard,
    testing::Values(
        WildcardCase{"*", "anything.txt", true}, WildcardCase{"*", "", true},
        WildcardCase{"*.*", "readme", true}, WildcardCase{"*.*", "a.b.c", true},
        WildcardCase{"*.txt", "notes.TXT", true}, WildcardCase{"*.txt", "notes.txt.bak", false},
        WildcardCase{"*.txt", "txt", false}, WildcardCase{"NOTES.*", "notes", true},
        WildcardCase{"notes.*", "notes.md", true}, WildcardCase{"notes.*", "notesx", false},
        WildcardCase{"?.c", "a.c", true}, WildcardCase{"?.c", "ab.c", false}, WildcardCase{"?.c", ".c", false},
        WildcardCase{"a?c", "ABC", true}, WildcardCase{"a*b*c", "aXXbYYc", true},
        WildcardCase{"a*b*c", "aXXbYY", false}, WildcardCase{"*a*a*a", "aaa", true},
        WildcardCase{"*ab", "aab", true}, WildcardCase{"file", "FILE", true}, WildcardCase{"file", "files", false},
        WildcardCase{"*.", "readme", true}, WildcardCase{"*.", "readme.txt", false},
        WildcardCase{"data?.*", "data1", true}, WildcardCase{"data?.*", "data12.bin", false},
        WildcardCase{"**", "x", true}, WildcardCase{"", "", true}, WildcardCase{"", "a", false}));

// Collects names with first() and then next() until next() returns false. When first() does not
// succeed, nothing is collected and only its status is checked against `expected`.
std::vector<std::string> names_found(const std::string &pattern, Status expected = Status::ok) {
  std::vector<std::string> names;
  platform::DirectorySearch search;
  Status status = search.first(pattern);
  EXPECT_EQ(status, expected) << pattern;
  for (bool more = platform::succeeded(status); more; more = search.next()) names.push_back(search.current().name);
  return names;
}

using DirectorySearch = Sandbox;

// The expected lists are in name order ignoring case, with the directory "Sub" sorted among the
// files and no "." or ".." entries. Drive, directory and pattern all match without regard to case,
// and a name without wildcards ("sub") returns the entry with its stored case.
TEST_F(DirectorySearch, ListsMatchesInAFixedOrderWithoutDotEntries) {
  for (const char *name : {"b.txt", "A.TXT", "c.dat", "readme", "a.txt.old"}) make_file(std::string("d/") + name);
  fs::create_directories(c_root() / "d/Sub");
  EXPECT_EQ(names_found("C:\\d\\*.*"), (std::vector<std::string>{"A.TXT", "a.txt.old", "b.txt", "c.dat", "readme", "Sub"}));
  EXPECT_EQ(names_found("c:\\D\\*.TXT"), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(names_found("C:\\d\\?.*"), (std::vector<std::string>{"A.TXT", "a.txt.old", "b.txt", "c.dat"}));
  EXPECT_EQ(names_found("C:\\d\\sub"), (std::vector<std::string>{"Sub"}));
}

// No match, a missing directory, a trailing backslash with no name and an unknown drive all give
// not_found. A file standing where a directory should be gives not_directory.
TEST_F(DirectorySearch, ReportsWhenNothingCanBeFound) {
  make_file("d/a.txt");
  EXPECT_TRUE(names_found("C:\\d\\*.zip", Status::not_found).empty());
  EXPECT_TRUE(names_found("C:\\missing\\*.*", Status::not_found).empty());
  EXPECT_TRUE(names_found("C:\\d\\a.txt\\*", Status::not_directory).empty());
  EXPECT_TRUE(names_found("C:\\d\\", Status::not_found).empty());
  EXPECT_TRUE(names_found("Q:\\*", Status::not_found).empty());
}

// "*" returns the directory first, with only the directory bit and size 0, then the file with the
// attributes set above. Its DOS date and time pack that instant: the high half 0x0021 is year
// offset 0 from 1980, month 1, day 1, and the low half 0 is 00:00:00.
TEST_F(DirectorySearch, EntriesCarryAttributesSizeAndTimes) {
  make_file("d/ten.bin", "0123456789");
  fs::create_directories(c_root() / "d/folder");
  ASSERT_EQ(platform::set_attributes("C:\\d\\ten.bin", platform::attribute_read_only | platform::attribute_hidden),
            Status::ok);
  fs::last_write_time(c_root() / "d/ten.bin",
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(315532800))));

  platform::DirectorySearch search;
  ASSERT_EQ(search.first("C:\\d\\*"), Status::ok);
  EXPECT_EQ(search.current().name, "folder");
  EXPECT_EQ(search.current().attributes, platform::attribute_directory);
  EXPECT_EQ(search.current().size, 0u);
  ASSERT_TRUE(search.next());
  const platform::FoundFile &file = search.current();
  EXPECT_EQ(file.name, "ten.bin");
  EXPECT_EQ(file.attributes, platform::attribute_read_only | platform::attribute_hidden);
  EXPECT_EQ(file.size, 10u);
  EXPECT_EQ(file.modification_time, 315532800);  // 1980-01-01 00:00:00 UTC
  EXPECT_EQ(file.dos_date_time, 0x00210000u);
  EXPECT_FALSE(search.next());
}

// Resizing to 2^32 + 3 bytes makes a sparse file, so no real disk space is used. A size kept in
// only 32 bits would read back as 3.
TEST_F(DirectorySearch, SizesBeyondFourGigabytesAreKept) {
  fs::path big = make_file("d/big.bin", "");
  fs::resize_file(big, (uintmax_t{1} << 32) + 3);  // sparse
  platform::DirectorySearch search;
  ASSERT_EQ(search.first("C:\\d\\big.bin"), Status::ok);
  EXPECT_EQ(search.current().size, (uint64_t{1} << 32) + 3);
}

// After a label is set on A:, only data.zip is listed, so whatever holds the label stays out of
// the search.
TEST_F(DirectorySearch, TheLabelFileOfARemovableDriveIsNotListed) {
  ASSERT_EQ(platform::set_volume_label("A:\\", "TVBACK# 001"), Status::ok);
  std::ofstream(a_root() / "data.zip") << "PK";
  EXPECT_EQ(names_found("A:\\*.*"), (std::vector<std::string>{"data.zip"}));
}

// A second first() replaces the earlier search, so only y's entry is seen. After the end, next()
// keeps returning false.
TEST_F(DirectorySearch, RestartingASearchForgetsTheOldOne) {
  make_file("x/one.txt");
  make_file("y/two.txt");
  platform::DirectorySearch search;
  ASSERT_EQ(search.first("C:\\x\\*"), Status::ok);
  ASSERT_EQ(search.first("C:\\y\\*"), Status::ok);
  EXPECT_EQ(search.current().name, "two.txt");
  EXPECT_FALSE(search.next());
  EXPECT_FALSE(search.next());
}

}  // namespace
}  // namespace platform_test

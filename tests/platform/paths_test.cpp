// Tests of library paths: drive table from TORVIK_DRIVES, full-path
// resolution, host <-> library mapping and the letter-case fallback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::DriveMapping;

// A setting text and the drive table it must give, listed in letter order.
struct DriveSettingCase {
  const char *setting;
  std::vector<DriveMapping> expected;
};

std::ostream &operator<<(std::ostream &out, const DriveSettingCase &c) { return out << '"' << c.setting << '"'; }

class DriveSetting : public testing::TestWithParam<DriveSettingCase> {
 protected:
  // Unsetting and reloading keeps a table built from this row's setting out of later tests.
  void TearDown() override {
    unsetenv("TORVIK_DRIVES");
    platform::reload_drives();
  }
};

TEST_P(DriveSetting, BuildsTheDriveTable) {
  // No reload is called after setenv: drives() reads the changed setting by itself.
  setenv("TORVIK_DRIVES", GetParam().setting, 1);
  std::vector<DriveMapping> table = platform::drives();
  ASSERT_EQ(table.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].letter, GetParam().expected[i].letter);
    EXPECT_EQ(table[i].host_root, GetParam().expected[i].host_root);
    EXPECT_EQ(table[i].removable, GetParam().expected[i].removable);
  }
}

// Rows show that the table is sorted by letter, a lower-case letter is upper-cased, a trailing
// slash is dropped and C is added when the setting lacks it; entries with a relative root, no '=',
// no letter, a digit or an empty root are skipped; ",fixed" means not removable and "removable" is
// matched in any case; an unknown word after a comma stays part of the root; the root is
// normalized, so /z/../y/./x// becomes /y/x; and for a repeated letter the last entry wins.
INSTANTIATE_TEST_SUITE_P(
    Settings, DriveSetting,
    testing::Values(
        DriveSettingCase{"", {{'C', "", false}}},
        DriveSettingCase{"C=/tmp/s", {{'C', "/tmp/s", false}}},
        DriveSettingCase{"C=/tmp/s/;a=/tmp/f,removable", {{'A', "/tmp/f", true}, {'C', "/tmp/s", false}}},
        DriveSettingCase{"D=relative;E=/e,fixed;bad;=x;1=/y;F=", {{'C', "", false}, {'E', "/e", false}}},
        DriveSettingCase{"B=/b,with,comma", {{'B', "/b,with,comma", false}, {'C', "", false}}},
        DriveSettingCase{"Z=/z/../y/./x//,REMOVABLE;", {{'C', "", false}, {'Z', "/y/x", true}}},
        DriveSettingCase{"A=/one;A=/two", {{'A', "/two", false}, {'C', "", false}}}));

// Lookup by letter ignores case and each call follows the current setting, so Q disappears as soon
// as the setting names only R.
TEST(DriveTable, FollowsTheSettingWhenItChangesWithoutAReload) {
  setenv("TORVIK_DRIVES", "Q=/q1", 1);
  ASSERT_TRUE(platform::drive('q').has_value());
  EXPECT_EQ(platform::drive('Q')->host_root, "/q1");
  setenv("TORVIK_DRIVES", "R=/r1,removable", 1);
  EXPECT_FALSE(platform::drive('Q').has_value());
  ASSERT_TRUE(platform::drive('R').has_value());
  EXPECT_TRUE(platform::drive('R')->removable);
  unsetenv("TORVIK_DRIVES");
  EXPECT_FALSE(platform::drive('R').has_value());
  // A digit is never a drive letter, even with no setting at all.
  EXPECT_FALSE(platform::drive('1').has_value());
}

TEST(DriveTable, ForgettingTheSettingLeavesOnlyTheDefaultDriveAndAnEnvironmentWithoutIt) {
  setenv("TORVIK_DRIVES", "C=/elsewhere;A=/floppy,removable", 1);
  platform::reload_drives();
  ASSERT_EQ(platform::drives().size(), 2u);
  // Both the environment variable and the loaded table are dropped, leaving the default C entry
  // only.
  platform::forget_drive_setting();
  // Gone from the environment, so the programs this one starts do not see it.
  EXPECT_EQ(std::getenv("TORVIK_DRIVES"), nullptr);
  std::vector<DriveMapping> drives = platform::drives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].host_root, "");
  EXPECT_FALSE(drives[0].removable);
}

TEST(DefaultDrives, MapHostPathsOntoDriveC) {
  unsetenv("TORVIK_DRIVES");
  platform::reload_drives();
  // With no setting, drive C covers the host tree from /, so /home/ann/a.txt becomes
  // C:\home\ann\a.txt and back.
  EXPECT_EQ(platform::to_library_path("/home/ann/a.txt"), std::optional<std::string>("C:\\home\\ann\\a.txt"));
  EXPECT_EQ(platform::to_library_path("/"), std::optional<std::string>("C:\\"));
  EXPECT_EQ(platform::to_host_path("C:\\"), std::optional<std::string>("/"));
  // A path that does not exist still maps, and a lower-case drive letter is accepted.
  EXPECT_EQ(platform::to_host_path("c:\\no-such-dir-here\\x.txt"),
            std::optional<std::string>("/no-such-dir-here/x.txt"));
}

// ---------------------------------------------------------------------------
// Full-path resolution, with the working directory at C:\work\dir.

struct FullPathCase {
  const char *input;
  const char *expected;
};

std::ostream &operator<<(std::ostream &out, const FullPathCase &c) { return out << '"' << c.input << '"'; }

class FullPath : public Sandbox, public testing::WithParamInterface<FullPathCase> {};

// The working directory is placed inside the sandbox C root, so it reads as C:\work\dir for the
// relative rows.
TEST_P(FullPath, ResolvesAsTheOriginalPlatform) {
  fs::create_directories(c_root() / "work" / "dir");
  fs::current_path(c_root() / "work" / "dir");
  EXPECT_EQ(platform::full_path(GetParam().input), std::optional<std::string>(GetParam().expected));
}

// Rows show forward slashes accepted, '.' and '..' resolved with '..' stopping at the root,
// doubled separators merged, a trailing separator kept, a leading separator meaning the root of
// the current drive, "C:sub" resolved from C's working folder while A has only its root, wildcards
// kept, and network paths kept with slashes turned into backslashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullPath,
    testing::Values(FullPathCase{"C:\\a\\b.txt", "C:\\a\\b.txt"}, FullPathCase{"c:/a/b.txt", "C:\\a\\b.txt"},
                    FullPathCase{"C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt"}, FullPathCase{"C:\\..\\..\\x", "C:\\x"},
                    FullPathCase{"C:\\a\\\\b", "C:\\a\\b"}, FullPathCase{"C:\\dir\\", "C:\\dir\\"},
                    FullPathCase{"C:\\", "C:\\"}, FullPathCase{"C:\\a\\..", "C:\\"},
                    FullPathCase{"\\top\\f", "C:\\top\\f"}, FullPathCase{"/top/f", "C:\\top\\f"},
                    FullPathCase{"rel\\f.txt", "C:\\work\\dir\\rel\\f.txt"},
                    FullPathCase{"..\\up.txt", "C:\\work\\up.txt"}, FullPathCase{"..\\..\\..\\..\\x", "C:\\x"},
                    FullPathCase{".", "C:\\work\\dir"}, FullPathCase{".\\", "C:\\work\\dir\\"},
                    FullPathCase{"C:sub\\f", "C:\\work\\dir\\sub\\f"}, FullPathCase{"C:", "C:\\work\\dir"},
                    FullPathCase{"A:sub\\f", "A:\\sub\\f"}, FullPathCase{"a:", "A:\\"},
                    FullPathCase{"C:\\data\\*.txt", "C:\\data\\*.txt"}, FullPathCase{"*.*", "C:\\work\\dir\\*.*"},
                    FullPathCase{"\\\\server\\share\\f", "\\\\server\\share\\f"},
                    FullPathCase{"//server/share", "\\\\server\\share"}));

// An empty text gives no path at all rather than the working directory.
TEST_F(Sandbox, FullPathOfAnEmptyTextIsNothing) { EXPECT_FALSE(platform::full_path("").has_value()); }

// root_ holds the drive roots but lies under none of them, so the working directory there is
// reported as the root of C.
TEST_F(Sandbox, WorkingDirectoryOutsideEveryDriveCountsAsTheRootOfC) {
  fs::current_path(root_);
  EXPECT_EQ(platform::current_directory(), "C:\\");
  EXPECT_EQ(platform::current_drive(), 'C');
  EXPECT_EQ(platform::full_path("x.txt"), std::optional<std::string>("C:\\x.txt"));
}

// A working directory under A makes A the current drive, so "\x" lands on A while "C:y" resolves
// from the root of C.
TEST_F(Sandbox, WorkingDirectoryOnTheRemovableDriveMakesItCurrent) {
  fs::create_directories(a_root() / "in");
  fs::current_path(a_root() / "in");
  EXPECT_EQ(platform::current_directory(), "A:\\in\\");
  EXPECT_EQ(platform::full_path("\\x"), std::optional<std::string>("A:\\x"));
  EXPECT_EQ(platform::full_path("C:y"), std::optional<std::string>("C:\\y"));
}

// ---------------------------------------------------------------------------
// Host paths to library form. Inputs are relative to the sandbox root.

struct LibraryFormCase {
  // Appended as text to the sandbox root, so "/c" names the C root itself.
  const char *host;  // below the sandbox root, or "" for none
  std::optional<std::string> expected;
};

std::ostream &operator<<(std::ostream &out, const LibraryFormCase &c) { return out << '"' << c.host << '"'; }

class LibraryForm : public Sandbox, public testing::WithParamInterface<LibraryFormCase> {};

// B's root lies inside C's, so a path below c/b matches both and the longer root, B's, must win.
TEST_P(LibraryForm, PicksTheDriveWithTheLongestRoot) {
  setenv("TORVIK_DRIVES",
         ("C=" + c_root().string() + ";A=" + a_root().string() + ",removable;B=" + (c_root() / "b").string())
             .c_str(),
         1);
  EXPECT_EQ(platform::to_library_path(root_.string() + GetParam().host), GetParam().expected);
}

// Matching is by whole path component: "/c/bb" stays on C although its text starts with B's root,
// "/cc/x" is on no drive, and "/elsewhere" lies outside every root.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryForm,
    testing::Values(LibraryFormCase{"/c/home/ann/a.txt", "C:\\home\\ann\\a.txt"}, LibraryFormCase{"/c", "C:\\"},
                    LibraryFormCase{"/c/", "C:\\"}, LibraryFormCase{"/a/x/y", "A:\\x\\y"},
                    LibraryFormCase{"/c/d/../e/./f", "C:\\e\\f"}, LibraryFormCase{"/c//dir/", "C:\\dir\\"},
                    LibraryFormCase{"/c/b/inner.txt", "B:\\inner.txt"}, LibraryFormCase{"/c/bb", "C:\\bb"},
                    LibraryFormCase{"/elsewhere", std::nullopt}, LibraryFormCase{"/cc/x", std::nullopt}));

// Relative host paths are resolved against the working directory C:\work, so "../g" ends at C:\g;
// an empty path gives nothing.
TEST_F(Sandbox, RelativeHostPathsResolveAgainstTheWorkingDirectory) {
  fs::create_directories(c_root() / "work");
  fs::current_path(c_root() / "work");
  EXPECT_EQ(platform::to_library_path("sub/f"), std::optional<std::string>("C:\\work\\sub\\f"));
  EXPECT_EQ(platform::to_library_path("../g"), std::optional<std::string>("C:\\g"));
  EXPECT_FALSE(platform::to_library_path("").has_value());
}

// While a pin lives, full_path, to_host_path and current_directory use the folder current when it
// was made, even after the process changes folder; a nested pin keeps the same folder, and once
// the outer one goes the real working directory is used again.
TEST_F(Sandbox, APinnedWorkingDirectoryOutlastsChangesToIt) {
  fs::create_directories(c_root() / "first");
  fs::create_directories(c_root() / "second");
  fs::current_path(c_root() / "first");
  {
    platform::WorkingDirectoryPinned pinned;
    fs::current_path(c_root() / "second");
    EXPECT_EQ(platform::full_path("f.txt"), std::optional<std::string>("C:\\first\\f.txt"));
    EXPECT_EQ(platform::to_host_path("f.txt"), std::optional<std::string>((c_root() / "first/f.txt").string()));
    {
      platform::WorkingDirectoryPinned inner;
      EXPECT_EQ(platform::current_directory(), "C:\\first\\");
    }
    EXPECT_EQ(platform::current_directory(), "C:\\first\\");
  }
  EXPECT_EQ(platform::full_path("f.txt"), std::optional<std::string>("C:\\second\\f.txt"));
}

// ---------------------------------------------------------------------------
// Library paths to host paths, with the letter-case fallback.

TEST_F(Sandbox, HostPathOfAMissingNameKeepsTheNameAsGiven) {
  // A name that does not exist keeps the spelling given; a drive root or a path ending in a
  // separator maps to a host path with a trailing '/'.
  EXPECT_EQ(platform::to_host_path("C:\\Home\\New.TXT"), std::optional<std::string>((c_root() / "Home/New.TXT").string()));
  EXPECT_EQ(platform::to_host_path("A:\\"), std::optional<std::string>(a_root().string() + "/"));
  EXPECT_EQ(platform::to_host_path("C:\\dir\\"), std::optional<std::string>((c_root() / "dir").string() + "/"));
}

// Each existing component is matched without regard to case, so Data and Backup.zip are found; the
// missing tail new\File.txt keeps its given spelling below the found Data.
TEST_F(Sandbox, HostPathFallsBackToANameDifferingOnlyInCase) {
  make_file("Data/Backup.zip");
  EXPECT_EQ(platform::to_host_path("C:\\data\\BACKUP.ZIP"),
            std::optional<std::string>((c_root() / "Data/Backup.zip").string()));
  EXPECT_EQ(platform::to_host_path("c:\\DATA\\new\\File.txt"),
            std::optional<std::string>((c_root() / "Data/new/File.txt").string()));
}

// An exact match is taken first; "x.TXT" matches neither name exactly, so the lowest in byte order
// wins, and 'X' (0x58) sorts before 'x' (0x78).
TEST_F(Sandbox, HostPathPrefersTheExactNameAndElseTheFirstInByteOrder) {
  make_file("x.txt", "lower");
  make_file("X.txt", "upper");
  EXPECT_EQ(platform::to_host_path("C:\\x.txt"), std::optional<std::string>((c_root() / "x.txt").string()));
  EXPECT_EQ(platform::to_host_path("C:\\X.txt"), std::optional<std::string>((c_root() / "X.txt").string()));
  EXPECT_EQ(platform::to_host_path("C:\\x.TXT"), std::optional<std::string>((c_root() / "X.txt").string()));
}

// Inside an ExactNamesBelow scope the named folder itself still matches in any case, but
// components below it are used exactly as given, so docs\a.txt maps to a name that does not exist
// although Docs\A.txt does.
TEST_F(Sandbox, BelowAnExactNamesFolderOnlyTheFolderItselfFallsBack) {
  make_file("Out/Docs/A.txt");
  {
    platform::ExactNamesBelow exact("C:\\OUT");
    // The folder is found in any spelling; what lies below it is taken as given.
    EXPECT_EQ(platform::to_host_path("C:\\out\\Docs\\A.txt"),
              std::optional<std::string>((c_root() / "Out/Docs/A.txt").string()));
    EXPECT_EQ(platform::to_host_path("C:\\out\\docs\\a.txt"),
              std::optional<std::string>((c_root() / "Out/docs/a.txt").string()));
    {
      platform::ExactNamesBelow inner("C:\\Out\\Docs");
      // With the inner scope, OUT and DOCS are each the named folder of a scope and are matched in
      // any case; only a.txt, below both, is taken as given.
      EXPECT_EQ(platform::to_host_path("C:\\OUT\\DOCS\\a.txt"),
                std::optional<std::string>((c_root() / "Out/Docs/a.txt").string()));
    }
    // Paths outside the folder keep the fallback.
    make_file("Other/B.txt");
    EXPECT_EQ(platform::to_host_path("C:\\other\\b.txt"),
              std::optional<std::string>((c_root() / "Other/B.txt").string()));
  }
  // After both scopes end the fallback holds for the whole path again, so the lower-case spelling
  // finds Docs and A.txt.
  EXPECT_EQ(platform::to_host_path("C:\\out\\docs\\a.txt"),
            std::optional<std::string>((c_root() / "Out/Docs/A.txt").string()));
}

// The letter-case lookup keeps folder listings between calls: names this layer
// adds or removes, and folders changed from outside, must still be seen.
TEST_F(Sandbox, LetterCaseLookupFollowsChangesToTheFolder) {
  make_file("Out/keep.txt");
  // Report.TXT does not exist yet, so the name is kept as given while the listing of Out is read.
  ASSERT_EQ(platform::to_host_path("C:\\out\\Report.TXT"),
            std::optional<std::string>((c_root() / "Out/Report.TXT").string()));  // listing now read
  platform::File made;
  ASSERT_EQ(made.open("C:\\Out\\Report.TXT", platform::OpenMode::write), platform::Status::ok);
  ASSERT_EQ(made.close(), platform::Status::ok);
  // The file made through this layer is found in another spelling, so the kept listing took in the
  // new name.
  EXPECT_EQ(platform::to_host_path("C:\\out\\report.txt"),
            std::optional<std::string>((c_root() / "Out/Report.TXT").string()));
  // Deleting through yet another spelling must remove the listed name too: the next lookup finds
  // nothing and keeps the given spelling.
  ASSERT_EQ(platform::delete_file("C:\\out\\REPORT.txt"), platform::Status::ok);
  EXPECT_EQ(platform::to_host_path("C:\\out\\report.txt"),
            std::optional<std::string>((c_root() / "Out/report.txt").string()));
  // A file made by another program, in a folder whose time then differs.
  make_file("Out/Other.DAT");
  // The folder's time is set to a fixed value unlike the one it had when listed, so the changed
  // time is what makes the lookup read the folder again and find Other.DAT.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (c_root() / "Out").c_str(), times, 0), 0);
  EXPECT_EQ(platform::to_host_path("C:\\out\\other.dat"),
            std::optional<std::string>((c_root() / "Out/Other.DAT").string()));
}

// An unmapped drive, a network path and an empty text all have no host form.
TEST_F(Sandbox, HostPathOfAnUnmappedDriveOrNetworkPathIsNothing) {
  EXPECT_FALSE(platform::to_host_path("Q:\\x").has_value());
  EXPECT_FALSE(platform::to_host_path("\\\\server\\share\\x").has_value());
  EXPECT_FALSE(platform::to_host_path("").has_value());
}

// Existing components take their on-disk spelling, missing ones keep the given spelling, the drive
// letter is upper-cased and relative input is resolved from C:\work; short_path_name gives the
// same spelling here.
TEST_F(Sandbox, LongPathNameSpellsExistingComponentsAsOnDisk) {
  make_file("Data/Backup.zip");
  fs::create_directories(c_root() / "work");
  fs::current_path(c_root() / "work");
  EXPECT_EQ(platform::long_path_name("c:\\DATA\\backup.ZIP"), std::optional<std::string>("C:\\Data\\Backup.zip"));
  EXPECT_EQ(platform::long_path_name("..\\data\\New\\x.TXT"), std::optional<std::string>("C:\\Data\\New\\x.TXT"));
  EXPECT_EQ(platform::long_path_name("C:\\data\\"), std::optional<std::string>("C:\\Data\\"));
  EXPECT_EQ(platform::long_path_name("c:\\"), std::optional<std::string>("C:\\"));
  EXPECT_EQ(platform::short_path_name("C:\\data"), std::optional<std::string>("C:\\Data"));
  EXPECT_FALSE(platform::long_path_name("Q:\\x").has_value());
}

// A host file below the C root maps to library form and back to the same host path.
TEST_F(Sandbox, LibraryAndHostFormsRoundTrip) {
  make_file("one/two/three.bin");
  auto library = platform::to_library_path((c_root() / "one/two/three.bin").string());
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(*library, "C:\\one\\two\\three.bin");
  EXPECT_EQ(platform::to_host_path(*library), std::optional<std::string>((c_root() / "one/two/three.bin").string()));
}

// ---------------------------------------------------------------------------

struct NamePartCase {
  // The file name and directory parts each row must split into.
  const char *path, *name, *directory;
};

std::ostream &operator<<(std::ostream &out, const NamePartCase &c) { return out << '"' << c.path << '"'; }

class NameParts : public testing::TestWithParam<NamePartCase> {};

// The split falls after the last '\', '/' or ':', so the directory part keeps that character and a
// path with none of them has an empty directory part.
TEST_P(NameParts, SplitAtTheLastSeparatorOrColon) {
  EXPECT_EQ(platform::file_name_part(GetParam().path), GetParam().name);
  EXPECT_EQ(platform::directory_part(GetParam().path), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameParts,
                         testing::Values(NamePartCase{"C:\\dir\\a.txt", "a.txt", "C:\\dir\\"},
                                         NamePartCase{"C:a.txt", "a.txt", "C:"},
                                         NamePartCase{"dir\\", "", "dir\\"}, NamePartCase{"a.txt", "a.txt", ""},
                                         NamePartCase{"x/y/z", "z", "x/y/"}, NamePartCase{"", "", ""},
                                         NamePartCase{"C:\\", "", "C:\\"}));

}  // namespace
}  // namespace platform_test

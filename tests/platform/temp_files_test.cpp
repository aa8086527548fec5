// Tests of the temporary directory and of unique temporary file names.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "platform/temp_files.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;

class TempFiles : public Sandbox {
 protected:
  // TMPDIR is cleared before the base TearDown so no later test inherits a TMPDIR pointing into
  // the deleted sandbox.
  void TearDown() override {
    unsetenv("TMPDIR");
    Sandbox::TearDown();
  }
};

TEST_F(TempFiles, TemporaryDirectoryComesFromTmpdirInLibraryForm) {
  fs::create_directories(c_root() / "scratch");
  // A host path under C:'s root comes back in drive form with backslashes and a trailing
  // separator.
  setenv("TMPDIR", (c_root() / "scratch").c_str(), 1);
  EXPECT_EQ(platform::temp_directory(), "C:\\scratch\\");
  // The trailing slash on the drive root must not produce a doubled separator: the result is just
  // A:\.
  setenv("TMPDIR", (a_root().string() + "/").c_str(), 1);
  EXPECT_EQ(platform::temp_directory(), "A:\\");
}

TEST_F(TempFiles, TemporaryDirectoryOutsideEveryDriveFallsBackToTheCurrentRoot) {
  // Both TMPDIR and the working directory lie outside every mapped drive, and the expected answer
  // is C:\.
  setenv("TMPDIR", root_.c_str(), 1);  // the sandbox root itself lies under no drive
  fs::current_path(root_);
  EXPECT_EQ(platform::temp_directory(), "C:\\");
}

TEST_F(TempFiles, DefaultTemporaryDirectoryIsTmp) {
  unsetenv("TMPDIR");
  unsetenv("TORVIK_DRIVES");
  EXPECT_EQ(platform::temp_directory(), "C:\\tmp\\");
}

TEST_F(TempFiles, NamesAreUniquePrefixedAndCreated) {
  fs::create_directories(c_root() / "work");
  std::set<std::string> names;
  // The directory, the prefix, exactly four uppercase hexadecimal digits, then .tmp.
  const std::regex shape(R"(C:\\work\\~tv[0-9A-F]{4}\.tmp)");
  for (int i = 0; i < 300; ++i) {
    std::string name;
    ASSERT_EQ(platform::make_temp_file_name("C:\\work", "~tv", name), Status::ok);
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    EXPECT_TRUE(names.insert(name).second) << "reused " << name;
    auto host = platform::to_host_path(name);
    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(fs::is_regular_file(*host));
    EXPECT_EQ(fs::file_size(*host), 0u);
  }
  // 300 entries after 300 calls shows each call created its own file and none replaced another.
  EXPECT_EQ(std::distance(fs::directory_iterator(c_root() / "work"), fs::directory_iterator()), 300);
}

TEST_F(TempFiles, ExistingNamesAreSkippedNotReused) {
  fs::create_directories(c_root() / "busy");
  for (const char *leaf : {"~tv0100.tmp", "~tv0101.tmp", "~tv0103.tmp"}) std::ofstream(c_root() / "busy" / leaf) << "taken";
  // Starting at 0x100: 0100 and 0101 are taken so the first name is 0102, then 0103 is taken so
  // the second is 0104; the second call's trailing backslash yields the same name form.
  platform::set_temp_number_start(0x100);
  std::string first, second;
  ASSERT_EQ(platform::make_temp_file_name("C:\\busy", "~tv", first), Status::ok);
  ASSERT_EQ(platform::make_temp_file_name("C:\\busy\\", "~tv", second), Status::ok);
  EXPECT_EQ(first, "C:\\busy\\~tv0102.tmp");
  EXPECT_EQ(second, "C:\\busy\\~tv0104.tmp");
  EXPECT_EQ(read_host(c_root() / "busy" / "~tv0100.tmp"), "taken");
  EXPECT_EQ(fs::file_size(c_root() / "busy" / "~tv0102.tmp"), 0u);
}

TEST_F(TempFiles, NumberZeroIsNeverUsed) {
  fs::create_directories(c_root() / "w");
  // 0xFFFF is used first, then the counter wraps to 0001, skipping 0000.
  platform::set_temp_number_start(0xFFFF);
  std::string first, second;
  ASSERT_EQ(platform::make_temp_file_name("C:\\w", "t", first), Status::ok);
  ASSERT_EQ(platform::make_temp_file_name("C:\\w", "t", second), Status::ok);
  EXPECT_EQ(first, "C:\\w\\tFFFF.tmp");
  EXPECT_EQ(second, "C:\\w\\t0001.tmp");
}

TEST_F(TempFiles, RelativeDirectoryResolvesAgainstTheWorkingDirectory) {
  fs::create_directories(c_root() / "cwd");
  fs::current_path(c_root() / "cwd");
  // 0xABC is zero-padded to four digits, giving 0ABC, and the empty directory resolves to the
  // working directory C:\cwd.
  platform::set_temp_number_start(0xABC);
  std::string name;
  ASSERT_EQ(platform::make_temp_file_name("", "~tv", name), Status::ok);
  EXPECT_EQ(name, "C:\\cwd\\~tv0ABC.tmp");
  EXPECT_TRUE(fs::exists(c_root() / "cwd" / "~tv0ABC.tmp"));
}

TEST_F(TempFiles, MissingDirectoryIsReported) {
  std::string name = "unchanged";
  EXPECT_EQ(platform::make_temp_file_name("C:\\nowhere", "~tv", name), Status::not_found);
  // On failure the output string is left as it was.
  EXPECT_EQ(name, "unchanged");
  make_file("file");
  // An existing regular file given as the directory is reported as not_directory rather than
  // not_found.
  EXPECT_EQ(platform::make_temp_file_name("C:\\file", "~tv", name), Status::not_directory);
}

}  // namespace
}  // namespace platform_test

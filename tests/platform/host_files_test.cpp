// Tests of files by host path: a file's tail, links removed without their
// targets, the working folder, and execute permission where read permission
// is given (also through the library-path make_executable).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_files.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;

class HostFiles : public Sandbox {
 protected:
  // Host path of a file under the C: root, for the functions here that take host paths rather than
  // drive paths.
  std::string host(const std::string &relative) const { return (c_root() / relative).string(); }
};

// Converts text to the byte vector that read_host_file_tail returns, so the results compare
// directly.
std::vector<unsigned char> bytes_of(const std::string &text) { return {text.begin(), text.end()}; }

TEST_F(HostFiles, TheTailIsTheLastBytesOrTheWholeOfAShorterFile) {
  make_file("ten.bin", "0123456789");
  make_file("empty.bin", "");
  // A tail of n bytes is the last n bytes; n at or above the size gives the whole file, and 0
  // gives an empty vector rather than nullopt.
  EXPECT_EQ(platform::read_host_file_tail(host("ten.bin"), 4), bytes_of("6789"));
  EXPECT_EQ(platform::read_host_file_tail(host("ten.bin"), 10), bytes_of("0123456789"));
  EXPECT_EQ(platform::read_host_file_tail(host("ten.bin"), 1000), bytes_of("0123456789"));
  EXPECT_EQ(platform::read_host_file_tail(host("ten.bin"), 0), bytes_of(""));
  EXPECT_EQ(platform::read_host_file_tail(host("empty.bin"), 8), bytes_of(""));
  // A missing file or a folder gives nullopt, and is_host_regular_file is false for both.
  EXPECT_EQ(platform::read_host_file_tail(host("missing.bin"), 8), std::nullopt);
  EXPECT_EQ(platform::read_host_file_tail(c_root().string(), 8), std::nullopt);
  EXPECT_TRUE(platform::is_host_regular_file(host("ten.bin")));
  EXPECT_FALSE(platform::is_host_regular_file(c_root().string()));
  EXPECT_FALSE(platform::is_host_regular_file(host("missing.bin")));
}

TEST_F(HostFiles, RemovingALinkLeavesItsTargetAndAFolderGoesOnlyWhenEmpty) {
  make_file("target/kept.txt", "kept");
  fs::create_directories(c_root() / "links");
  ASSERT_TRUE(platform::create_host_symlink(host("target"), host("links/to-target")));
  EXPECT_TRUE(fs::is_symlink(c_root() / "links/to-target"));
  EXPECT_EQ(read_host(c_root() / "links/to-target/kept.txt"), "kept");
  // Creating a link where one already exists fails instead of replacing it.
  EXPECT_FALSE(platform::create_host_symlink(host("target"), host("links/to-target")));

  EXPECT_FALSE(platform::remove_host_path(host("links")));  // not empty
  // Removing the link deletes only the link; the folder it points to and the file inside it stay.
  EXPECT_TRUE(platform::remove_host_path(host("links/to-target")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(c_root() / "links/to-target")));
  EXPECT_TRUE(platform::remove_host_path(host("links")));
  EXPECT_FALSE(fs::exists(c_root() / "links"));
  EXPECT_TRUE(platform::remove_host_path(host("links")));  // nothing there: nothing left
  EXPECT_EQ(read_host(c_root() / "target/kept.txt"), "kept");
  EXPECT_TRUE(platform::remove_host_path(host("target/kept.txt")));
  EXPECT_FALSE(fs::exists(c_root() / "target/kept.txt"));
}

TEST_F(HostFiles, TheWorkingFolderIsAbsolute) {
  fs::create_directories(c_root() / "work");
  fs::current_path(c_root() / "work");
  // The folder is reported as an absolute host path, equal to the one just changed into.
  EXPECT_EQ(platform::host_working_folder(), std::optional<std::string>(host("work")));
}

struct ExecutableCase {
  // Permissions set before the call, and the permissions expected after it.
  fs::perms before;
  fs::perms after;
};

// gtest calls this to print a failing case; both modes are shown in octal.
void PrintTo(const ExecutableCase &c, std::ostream *out) {
  *out << std::oct << static_cast<unsigned>(c.before) << " -> " << static_cast<unsigned>(c.after);
}

class MakingExecutable : public HostFiles, public testing::WithParamInterface<ExecutableCase> {};

// The same rules must hold whether the file is named by host path or by drive path.
TEST_P(MakingExecutable, AddsExecuteWhereReadIsGivenByHostAndByLibraryPath) {
  make_file("by-host.sh", "#!/bin/sh\n");
  make_file("by-library.sh", "#!/bin/sh\n");
  fs::permissions(c_root() / "by-host.sh", GetParam().before);
  fs::permissions(c_root() / "by-library.sh", GetParam().before);
  ASSERT_EQ(platform::make_host_file_executable(host("by-host.sh")), Status::ok);
  ASSERT_EQ(platform::make_executable("C:\\by-library.sh"), Status::ok);
  EXPECT_EQ(fs::status(c_root() / "by-host.sh").permissions(), GetParam().after);
  EXPECT_EQ(fs::status(c_root() / "by-library.sh").permissions(), GetParam().after);
}

// Each execute bit is added only where the matching read bit is set: 0644 gains all three, 0600
// only the owner's, 0604 the owner's and others'; write alone, as in 0200, gains nothing, and 0755
// stays as it is.
INSTANTIATE_TEST_SUITE_P(Modes, MakingExecutable,
                         testing::Values(ExecutableCase{fs::perms(0644), fs::perms(0755)},
                                         ExecutableCase{fs::perms(0600), fs::perms(0700)},
                                         ExecutableCase{fs::perms(0640), fs::perms(0750)},
                                         ExecutableCase{fs::perms(0604), fs::perms(0705)},
                                         ExecutableCase{fs::perms(0200), fs::perms(0200)},
                                         ExecutableCase{fs::perms(0755), fs::perms(0755)}));

// A folder is refused with invalid_argument rather than given execute bits, and a missing file
// reports not_found.
TEST_F(HostFiles, OnlyARegularFileIsMadeExecutable) {
  fs::create_directories(c_root() / "folder");
  EXPECT_EQ(platform::make_host_file_executable(host("folder")), Status::invalid_argument);
  EXPECT_EQ(platform::make_host_file_executable(host("missing.sh")), Status::not_found);
}

}  // namespace
}  // namespace platform_test

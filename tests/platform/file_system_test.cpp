// Tests of whole-file and directory services: status, existence, delete,
// rename (including the cross-device report), copy and directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/write_faults.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;

using FileSystem = Sandbox;

TEST_F(FileSystem, StatusDescribesFilesAndDirectories) {
  make_file("dir/five.txt", "12345");
  // An odd second, so that the DOS value checked below has to round.
  fs::last_write_time(c_root() / "dir/five.txt",
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000001))));
  platform::FileStatus file;
  // Both the folder and the file name differ in case from the host names and are still found.
  ASSERT_EQ(platform::file_status("C:\\DIR\\Five.txt", file), Status::ok);
  EXPECT_FALSE(file.is_directory);
  EXPECT_EQ(file.size, 5u);
  EXPECT_EQ(file.modification_time, 1000000001);
  // A plain file reports only the archive attribute.
  EXPECT_EQ(file.attributes, platform::attribute_archive);
  // 2001-09-09 01:46:41 UTC, rounded up to :42.
  EXPECT_EQ(file.dos_date_time, (21u << 25) | (9u << 21) | (9u << 16) | (1u << 11) | (46u << 5) | 21u);

  platform::FileStatus dir;
  // A trailing backslash still names the folder; a folder reports size 0, only the directory
  // attribute, and the same device as the file inside it.
  ASSERT_EQ(platform::file_status("C:\\dir\\", dir), Status::ok);
  EXPECT_TRUE(dir.is_directory);
  EXPECT_EQ(dir.size, 0u);
  EXPECT_EQ(dir.attributes, platform::attribute_directory);
  EXPECT_EQ(dir.device, file.device);

  platform::FileStatus missing;
  EXPECT_EQ(platform::file_status("C:\\dir\\none", missing), Status::not_found);
}

// Lookups ignore letter case in every path component and in the drive letter, accept a trailing
// backslash, and answer false for an unknown drive instead of failing.
TEST_F(FileSystem, ExistsAndIsDirectoryIgnoreLetterCase) {
  make_file("Folder/file.txt");
  EXPECT_TRUE(platform::file_exists("C:\\folder\\FILE.TXT"));
  EXPECT_TRUE(platform::file_exists("C:\\FOLDER"));
  EXPECT_TRUE(platform::is_directory("c:\\folder\\"));
  EXPECT_FALSE(platform::is_directory("C:\\folder\\file.txt"));
  EXPECT_FALSE(platform::file_exists("C:\\folder\\other.txt"));
  EXPECT_FALSE(platform::file_exists("Q:\\x"));
}

TEST_F(FileSystem, DeleteRemovesFilesButNotReadOnlyOnes) {
  make_file("gone.txt");
  make_file("ro.txt");
  // Read-only is set here through set_attributes, not through host permissions, and delete_file
  // refuses such a file with access_denied.
  ASSERT_EQ(platform::set_attributes("C:\\ro.txt", platform::attribute_read_only), Status::ok);
  fs::create_directories(c_root() / "stays");
  EXPECT_EQ(platform::delete_file("C:\\GONE.txt"), Status::ok);
  EXPECT_FALSE(fs::exists(c_root() / "gone.txt"));
  EXPECT_EQ(platform::delete_file("C:\\ro.txt"), Status::access_denied);
  EXPECT_TRUE(fs::exists(c_root() / "ro.txt"));
  // Setting only the archive attribute clears read-only, after which the same file can be deleted.
  ASSERT_EQ(platform::set_attributes("C:\\ro.txt", platform::attribute_archive), Status::ok);
  EXPECT_EQ(platform::delete_file("C:\\ro.txt"), Status::ok);
  // A second delete of the same file reports not_found, and a folder is refused with is_directory
  // and kept.
  EXPECT_EQ(platform::delete_file("C:\\gone.txt"), Status::not_found);
  EXPECT_EQ(platform::delete_file("C:\\stays"), Status::is_directory);
  EXPECT_TRUE(fs::exists(c_root() / "stays"));
}

TEST_F(FileSystem, RenameReplacesTheTargetAtomically) {
  make_file("new.tmp", "new");
  make_file("Archive.zip", "old");
  // The target is named in another case than the existing Archive.zip; it is replaced, and the
  // host keeps the existing spelling.
  ASSERT_EQ(platform::rename_file("C:\\new.tmp", "C:\\archive.zip"), Status::ok);
  EXPECT_FALSE(fs::exists(c_root() / "new.tmp"));
  EXPECT_EQ(read_host(c_root() / "Archive.zip"), "new");
  // The first rename consumed the source, so a second one reports not_found.
  EXPECT_EQ(platform::rename_file("C:\\new.tmp", "C:\\x.zip"), Status::not_found);
}

TEST_F(FileSystem, RenameDoesNotReplaceAReadOnlyTarget) {
  make_file("new.tmp", "new");
  make_file("kept.zip", "old");
  ASSERT_EQ(platform::set_attributes("C:\\kept.zip", platform::attribute_read_only), Status::ok);
  // Refusing a read-only target leaves both the target and the source as they were.
  EXPECT_EQ(platform::rename_file("C:\\new.tmp", "C:\\kept.zip"), Status::access_denied);
  EXPECT_EQ(read_host(c_root() / "kept.zip"), "old");
  EXPECT_EQ(read_host(c_root() / "new.tmp"), "new");
  // A read-only file itself may be renamed, as on the original platform.
  EXPECT_EQ(platform::rename_file("C:\\kept.zip", "C:\\renamed.zip"), Status::ok);
  EXPECT_EQ(read_host(c_root() / "renamed.zip"), "old");
}

TEST_F(FileSystem, CopyDoesNotOverwriteAReadOnlyTarget) {
  make_file("src.bin", "new");
  make_file("dst.bin", "old");
  ASSERT_EQ(platform::set_attributes("C:\\dst.bin", platform::attribute_read_only), Status::ok);
  // copy_file applies the same read-only rule to its destination.
  EXPECT_EQ(platform::copy_file("C:\\src.bin", "C:\\dst.bin"), Status::access_denied);
  EXPECT_EQ(read_host(c_root() / "dst.bin"), "old");
}

TEST_F(FileSystem, RenameAcrossFileSystemsSaysSo) {
  std::error_code error;
  // Drive D needs a folder on a different host device; /dev/shm is tried, and the test is skipped
  // when the folder cannot be made or already exists.
  fs::path other = fs::path("/dev/shm") / root_.filename();
  if (!fs::create_directories(other, error) || error) GTEST_SKIP() << "no second file system";
  struct stat a, b;
  // Equal st_dev values mean both folders are on one file system, where the cross-device case
  // cannot occur.
  if (stat(c_root().c_str(), &a) != 0 || stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    fs::remove_all(other, error);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  // Maps drive C to the sandbox root and drive D to the folder on the other device, as NAME=host
  // path pairs separated by semicolons.
  setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";D=" + other.string()).c_str(), 1);
  make_file("move.me", "payload");
  Status status = platform::rename_file("C:\\move.me", "D:\\move.me");
  // The second folder is removed right after the call, before any check, so it is cleaned up
  // whatever the result.
  fs::remove_all(other, error);
  EXPECT_EQ(status, Status::cross_device);
  // The rename fails instead of copying, and the source stays in place.
  EXPECT_EQ(read_host(c_root() / "move.me"), "payload");
}

TEST_F(FileSystem, CopyDuplicatesBytesAndModificationTime) {
  std::string content(200000, '\0');
  // Each byte depends on its position, so a dropped, repeated or misplaced block changes the
  // comparison below.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 300);
  make_file("big.bin", content);
  fs::last_write_time(c_root() / "big.bin",
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1234567890))));
  ASSERT_EQ(platform::copy_file("C:\\big.bin", "C:\\copy.bin"), Status::ok);
  EXPECT_EQ(read_host(c_root() / "copy.bin"), content);
  platform::FileStatus copied;
  ASSERT_EQ(platform::file_status("C:\\copy.bin", copied), Status::ok);
  // The copy keeps the source's modification time instead of taking the time of the copy.
  EXPECT_EQ(copied.modification_time, 1234567890);
}

TEST_F(FileSystem, CopyOntoAFullDiskLeavesNoPartialTarget) {
  make_file("src.bin", std::string(100000, 'x'));
  // The budget runs out after 70000 of the 100000 bytes, part way through the copy.
  platform::set_write_limit(70000);
  EXPECT_EQ(platform::copy_file("C:\\src.bin", "C:\\dst.bin"), Status::disk_full);
  // No partial target is left behind, and the source keeps all its bytes.
  EXPECT_FALSE(fs::exists(c_root() / "dst.bin"));
  EXPECT_EQ(read_host(c_root() / "src.bin").size(), 100000u);
}

TEST_F(FileSystem, CopyOntoItselfKeepsTheFile) {
  make_file("same.txt", "precious");
  // The same file named in another case is recognised as the copy's own source and refused, so its
  // contents survive.
  EXPECT_EQ(platform::copy_file("C:\\same.txt", "C:\\SAME.TXT"), Status::invalid_argument);
  EXPECT_EQ(read_host(c_root() / "same.txt"), "precious");
  // A missing source gives not_found, and no target is created.
  EXPECT_EQ(platform::copy_file("C:\\absent.txt", "C:\\x.txt"), Status::not_found);
  EXPECT_FALSE(fs::exists(c_root() / "x.txt"));
}

TEST_F(FileSystem, DirectoriesAreCreatedAndRemoved) {
  EXPECT_EQ(platform::create_directory("C:\\one"), Status::ok);
  // create_directory makes a single level: an existing folder in another case gives
  // already_exists, and a missing parent gives not_found.
  EXPECT_EQ(platform::create_directory("C:\\ONE"), Status::already_exists);
  EXPECT_EQ(platform::create_directory("C:\\x\\y"), Status::not_found);
  // create_directories reuses existing levels matched without regard to case, so "One" extends
  // one/ instead of creating a second folder, and a trailing backslash is accepted.
  EXPECT_EQ(platform::create_directories("C:\\One\\two\\three\\"), Status::ok);
  EXPECT_TRUE(fs::is_directory(c_root() / "one/two/three"));
  EXPECT_FALSE(fs::exists(c_root() / "One"));
  // When every level already exists it still reports ok.
  EXPECT_EQ(platform::create_directories("C:\\one\\two"), Status::ok);
  // remove_directory refuses a folder that still has contents, and reports not_found once the
  // folder is gone.
  EXPECT_EQ(platform::remove_directory("C:\\one\\two"), Status::not_empty);
  EXPECT_EQ(platform::remove_directory("C:\\one\\two\\three"), Status::ok);
  EXPECT_FALSE(fs::exists(c_root() / "one/two/three"));
  EXPECT_EQ(platform::remove_directory("C:\\one\\two\\three"), Status::not_found);
}

TEST_F(FileSystem, CreateDirectoriesStopsAtAFile) {
  make_file("plain");
  // A plain file anywhere along the path gives not_directory, at any depth, and nothing is created
  // below it.
  EXPECT_EQ(platform::create_directories("C:\\plain\\sub"), Status::not_directory);
  EXPECT_EQ(platform::create_directories("C:\\plain\\sub\\deeper"), Status::not_directory);
  EXPECT_FALSE(fs::exists(c_root() / "plain/sub"));
}

}  // namespace
}  // namespace platform_test

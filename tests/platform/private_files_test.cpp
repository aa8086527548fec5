// Tests of private files and folders: owner-only permissions, fresh names
// with the given prefix and suffix, the contents, nothing left on failure,
// and the temporary folders they go to by default.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/private_files.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

class PrivateFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-files-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must sit in a writable buffer;
    // canonical then resolves any symbolic link in the temporary path, so the parent_path
    // comparisons below match whatever path form the library returns.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = fs::canonical(pattern);
  }

  void TearDown() override {
    // The error_code overload keeps TearDown from throwing if the folder is already gone.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The permission bits of a path (not following a link).
  static fs::perms permissions_of(const std::string &path) {
    // symlink_status reads the entry's own bits rather than a link target's, and masking with
    // perms::all drops set-id and sticky bits, so the result compares exactly against owner_all
    // (0700) or owner_read|owner_write (0600).
    return fs::symlink_status(path).permissions() & fs::perms::all;
  }

  fs::path folder_;
};

TEST_F(PrivateFiles, AFolderIsNewEachTimeAndOnlyForItsOwner) {
  // The set collapses repeats, so a final size of 3 proves each of the three calls returned a
  // different folder.
  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    auto folder = platform::create_private_folder(folder_.string(), "names-");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_EQ(fs::path(*folder).parent_path(), folder_);
    // rfind with position 0 only matches at the start, so a result of 0 means the name begins with
    // the prefix.
    EXPECT_EQ(fs::path(*folder).filename().string().rfind("names-", 0), 0u) << *folder;
    EXPECT_EQ(permissions_of(*folder), fs::perms::owner_all) << *folder;
    made.insert(*folder);
  }
  EXPECT_EQ(made.size(), 3u);
}

TEST_F(PrivateFiles, AFileHoldsItsContentsUnderItsPrefixAndSuffixOnlyForItsOwner) {
  auto first = platform::create_private_file(folder_.string(), "list-", ".lst", "a.txt\r\nb.txt\r\n");
  // Empty contents still create a file, and it must not reuse the name of the first file despite
  // the same prefix and suffix.
  auto second = platform::create_private_file(folder_.string(), "list-", ".lst", "");
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*first, *second);
  for (const std::string &path : {*first, *second}) {
    std::string name = fs::path(path).filename().string();
    EXPECT_EQ(fs::path(path).parent_path(), folder_);
    EXPECT_EQ(name.rfind("list-", 0), 0u) << name;
    EXPECT_EQ(fs::path(name).extension(), ".lst") << name;
    EXPECT_EQ(permissions_of(path), fs::perms::owner_read | fs::perms::owner_write) << path;
  }
  // read_host opens in binary mode, so the CR LF pairs must come back byte for byte.
  EXPECT_EQ(read_host(*first), "a.txt\r\nb.txt\r\n");
  EXPECT_EQ(read_host(*second), "");
}

TEST_F(PrivateFiles, NothingIsMadeInAMissingFolder) {
  std::string missing = (folder_ / "missing").string();
  EXPECT_EQ(platform::create_private_folder(missing, "names-"), std::nullopt);
  EXPECT_EQ(platform::create_private_file(missing, "list-", ".lst", "x"), std::nullopt);
  // An empty sandbox folder shows neither the missing folder nor any stray file was created.
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(PrivateFiles, AFileThatCannotBeWrittenCompletelyIsNotLeftBehind) {
  // A child process whose files may not grow past 4 bytes.
  pid_t child = fork();
  if (child == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child, so create_private_file sees the failure.
    signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits of 4 bytes, while the content is 100 bytes, so the write cannot
    // complete.
    rlimit limit{4, 4};
    // Exit code 2 marks a setup failure, distinct from 1 (file reported made) and 0 (failure
    // reported).
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    auto made = platform::create_private_file(folder_.string(), "list-", ".lst", std::string(100, 'x'));
    // _exit skips the child's copy of static destructors and inherited stdio buffers, so nothing
    // of the test runner runs twice.
    _exit(made ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // If the child was ended by a signal instead, WIFEXITED is false and WEXITSTATUS would be
  // meaningless.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was reported as made";
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(HostTempFolders, TmpdirComesFirstWhenSetAndNotEmpty) {
  // The value is copied because a later setenv may invalidate the pointer getenv returned.
  const char *saved = std::getenv("TMPDIR");
  std::string saved_value = saved ? saved : "";
  setenv("TMPDIR", "/my/temp", 1);
  EXPECT_EQ(platform::host_temp_folders(), (std::vector<std::string>{"/my/temp", "/tmp", "/var/tmp", "/dev/shm"}));
  EXPECT_EQ(platform::host_temp_folder(), "/my/temp");
  // An empty TMPDIR is dropped from the list just as an unset one is.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(platform::host_temp_folders(), (std::vector<std::string>{"/tmp", "/var/tmp", "/dev/shm"}));
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::host_temp_folder(), "/tmp");
  // When TMPDIR was unset at the start it stays unset, as left by the unsetenv above.
  if (saved) setenv("TMPDIR", saved_value.c_str(), 1);
}

}  // namespace
}  // namespace platform_test

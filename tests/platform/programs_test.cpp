// Tests of the running program's own file and of starting programs without a
// shell: exit statuses, the folder they run in, arguments taken literally and
// the reasons a program could not be started.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/programs.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

TEST(OwnProgramFile, IsTheFileOfThisTestProgram) {
  auto own = platform::own_program_file();
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(fs::path(*own).is_absolute()) << *own;
  EXPECT_TRUE(fs::equivalent(*own, fs::path(TORVIK_BINARY_DIR) / "bin/platform_tests")) << *own;
}

struct RunCase {
  const char *name;
  std::vector<std::string> argv;
  int status;                 // -1: could not be started
  const char *written_file;   // what the program wrote in its folder, when not null
  const char *written_text;
};

void PrintTo(const RunCase &c, std::ostream *out) { *out << c.name; }

// A fresh folder to run programs in, holding an executable script.
class ProgramFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "programs-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = fs::canonical(pattern);
    std::ofstream(folder_ / "script.sh") << "#!/bin/sh\necho ran > ran.txt\nexit 4\n";
    fs::permissions(folder_ / "script.sh", fs::perms::owner_exec, fs::perm_options::add);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
};

class RunProgram : public ProgramFolder, public testing::WithParamInterface<RunCase> {};

TEST_P(RunProgram, GivesTheStatusAndRunsInTheFolder) {
  const RunCase &c = GetParam();
  std::string failure;
  EXPECT_EQ(platform::run_program(folder_.string(), c.argv, failure), c.status);
  EXPECT_EQ(failure.empty(), c.status != -1) << failure;
  if (c.written_file) {
    EXPECT_EQ(read_host(folder_ / c.written_file), c.written_text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgram,
    testing::Values(
        RunCase{"ExitStatus", {"sh", "-c", "exit 7"}, 7, nullptr, nullptr},
        RunCase{"ArgumentsAsGiven", {"sh", "-c", "printf %s \"$1\" > arg.txt", "sh", "a b;$c*"}, 0, "arg.txt",
                "a b;$c*"},
        RunCase{"ProgramInTheFolder", {"./script.sh"}, 4, "ran.txt", "ran\n"},
        RunCase{"EndedBySignal", {"sh", "-c", "kill -TERM $$"}, 128 + 15, nullptr, nullptr},
        RunCase{"NoSuchProgram", {"no-such-program-anywhere"}, -1, nullptr, nullptr},
        RunCase{"NoProgram", {}, -1, nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramFolder, TheWorkingFolderIsTheOneGiven) {
  std::string failure;
  ASSERT_EQ(platform::run_program(folder_.string(), {"sh", "-c", "pwd -P > where.txt"}, failure), 0) << failure;
  EXPECT_EQ(read_host(folder_ / "where.txt"), folder_.string() + "\n");
}

TEST_F(ProgramFolder, AMissingFolderIsAFailureToStart) {
  std::string failure;
  EXPECT_EQ(platform::run_program((folder_ / "missing").string(), {"sh", "-c", "exit 0"}, failure), -1);
  EXPECT_NE(failure, "");
}

}  // namespace
}  // namespace platform_test

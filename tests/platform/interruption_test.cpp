// Tests of the paths an interruption removes: each case runs in a child
// process, which the signal ends, and the test reads what it left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/interruption.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::RemovedWhenInterrupted;

// How a child process ended.
struct Ending {
  int signal_number = 0;  // 0 when it exited
  int exit_status = -1;
};

// Runs `body` in a child process; the child exits with status 0 when `body`
// returns.
Ending in_child(const std::function<void()> &body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  Ending ending;
  if (child < 0 || waitpid(child, &status, 0) != child) return ending;
  if (WIFSIGNALED(status)) ending.signal_number = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exit_status = WEXITSTATUS(status);
  return ending;
}

class Interruption : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "interruption-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // A staged link to a folder outside the staging folder, as the torvik
    // command makes them.
    fs::create_directories(target() / "inner");
    std::ofstream(target() / "inner/kept.txt") << "kept";
    fs::create_directories(slot());
    fs::create_directory_symlink(target(), link());
    std::ofstream(note()) << "note";
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path target() const { return root_ / "target"; }
  fs::path staging() const { return root_ / "staging"; }
  fs::path slot() const { return staging() / "1"; }
  fs::path link() const { return slot() / "target"; }
  fs::path note() const { return staging() / "note.txt"; }

  // Links and files first, then folders, deepest first.
  std::vector<std::string> staged_paths() const {
    return {link().string(), note().string(), slot().string(), staging().string()};
  }

  bool staged_paths_exist() const {
    return fs::is_symlink(link()) && fs::exists(note()) && fs::exists(slot()) && fs::exists(staging());
  }

  // The link's target is never touched.
  void expect_target_intact() const {
    EXPECT_EQ(read_host(target() / "inner/kept.txt"), "kept");
  }

  fs::path root_;
};

struct SignalCase {
  int signal_number;
  const char *name;
};

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.name; }

class InterruptionBySignal : public Interruption, public testing::WithParamInterface<SignalCase> {};

TEST_P(InterruptionBySignal, RemovesThePathsAndStillEndsTheProcessByTheSignal) {
  Ending ending = in_child([&] {
    RemovedWhenInterrupted removed(staged_paths());
    raise(GetParam().signal_number);
    _exit(3);  // not reached: the signal ends the process
  });
  EXPECT_EQ(ending.signal_number, GetParam().signal_number);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link())));
  EXPECT_FALSE(fs::exists(staging()));
  expect_target_intact();
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionBySignal,
                         testing::Values(SignalCase{SIGINT, "Interrupt"}, SignalCase{SIGTERM, "Terminate"},
                                         SignalCase{SIGHUP, "HangUp"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Interruption, EveryLivingObjectsPathsAreRemovedTheLatestFirst) {
  Ending ending = in_child([&] {
    // The folders were made first, the links in them later: the links must
    // go first for the folders to be empty.
    RemovedWhenInterrupted folders({slot().string(), staging().string()});
    RemovedWhenInterrupted links({link().string(), note().string()});
    raise(SIGTERM);
  });
  EXPECT_EQ(ending.signal_number, SIGTERM);
  EXPECT_FALSE(fs::exists(staging()));
  expect_target_intact();
}

TEST_F(Interruption, ASignalTheProcessIgnoresStaysIgnoredAndRemovesNothing) {
  Ending ending = in_child([&] {
    signal(SIGHUP, SIG_IGN);
    RemovedWhenInterrupted removed(staged_paths());
    raise(SIGHUP);
    _exit(7);
  });
  EXPECT_EQ(ending.signal_number, 0);
  EXPECT_EQ(ending.exit_status, 7);
  EXPECT_TRUE(staged_paths_exist());
}

// The handler in force before, put back when the last object goes.
extern "C" void exit_with_nine(int) { _exit(9); }

TEST_F(Interruption, AfterTheObjectGoesTheSignalRemovesNothingAndMeetsTheEarlierHandler) {
  Ending ending = in_child([&] {
    signal(SIGTERM, exit_with_nine);
    { RemovedWhenInterrupted removed(staged_paths()); }
    raise(SIGTERM);
    _exit(3);
  });
  EXPECT_EQ(ending.signal_number, 0);
  EXPECT_EQ(ending.exit_status, 9);
  EXPECT_TRUE(staged_paths_exist());
}

TEST_F(Interruption, TheObjectRemovesNothingOnTheOrdinaryWayOut) {
  { RemovedWhenInterrupted removed(staged_paths()); }
  EXPECT_TRUE(staged_paths_exist());
}

}  // namespace
}  // namespace platform_test

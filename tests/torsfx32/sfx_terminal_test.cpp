// The self-extractor at a terminal (a pseudo-terminal here): it asks before
// extracting, reads the password without showing it, and runs the archive's
// program only when the answer is yes.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "sfx_test_support.h"

namespace {

using namespace sfx_test;

// One program running on a pseudo-terminal, driven like a person would.
class TerminalSession {
 public:
  TerminalSession(const fs::path &folder, const fs::path &temp, std::vector<std::string> argv) {
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(120);
      unsetenv("TORVIK_DRIVES");
      setenv("TMPDIR", temp.c_str(), 1);
      std::vector<char *> args;
      for (auto &a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(121);
    }
  }

  ~TerminalSession() {
    if (child_ > 0 && !finished_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return child_ > 0; }

  // Reads until `text` has appeared in the output (true) or 10 s passed.
  bool expect(const std::string &text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, searched_) == std::string::npos) {
      if (!read_some(deadline)) return false;
    }
    searched_ = output_.find(text, searched_) + text.size();
    return true;
  }

  void type(const std::string &line) {
    std::string bytes = line + "\r";
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // Reads to the end and returns the exit status (-1 when it did not end).
  int finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read_some(deadline)) {
    }
    int status = 0;
    if (waitpid(child_, &status, 0) != child_) return -1;
    finished_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string &output() const { return output_; }

 private:
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program ended (EIO on Linux)
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool finished_ = false;
  std::string output_;
  std::size_t searched_ = 0;
};

class SfxTerminal : public SfxFixture {
 protected:
  std::vector<std::string> command(const fs::path &archive, std::vector<std::string> options) {
    options.insert(options.begin(), archive.string());
    return options;
  }
};

TEST_F(SfxTerminal, AsksBeforeExtractingAndANoExtractsNothing) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  TerminalSession session(place(), temp(), command(archive, {}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("Extracting to " + place().string())) << session.output();
  ASSERT_TRUE(session.expect("Extract 4 entries to " + place().string() + "? [y/N]")) << session.output();
  session.type("n");
  EXPECT_EQ(session.finish(), 255) << session.output();
  EXPECT_TRUE(fs::is_empty(place()));
}

TEST_F(SfxTerminal, PasswordIsNotShownAndTheProgramRunsOnYes) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure --sfx-password --sfx-run touch --sfx-arguments ran.txt");
  TerminalSession session(place(), temp(), command(archive, {"--dest", "out"}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("? [y/N]")) << session.output();
  session.type("y");
  ASSERT_TRUE(session.expect("Password: ")) << session.output();
  session.type("hidden-word");
  ASSERT_TRUE(session.expect("The archive asks to run: touch ran.txt")) << session.output();
  ASSERT_TRUE(session.expect("Run it now? [y/N]")) << session.output();
  session.type("y");
  EXPECT_EQ(session.finish(), 0) << session.output();
  EXPECT_EQ(session.output().find("hidden-word"), std::string::npos) << session.output();
  EXPECT_EQ(tree_of(place() / "out").size(), 5u);
  EXPECT_TRUE(fs::exists(place() / "out/ran.txt"));
}

TEST_F(SfxTerminal, ProgramIsNotRunOnNoAndYesSkipsOnlyTheFirstQuestion) {
  make_tree();
  fs::path archive = build("app", "--sfx-run touch --sfx-arguments ran.txt");
  TerminalSession session(place(), temp(), command(archive, {"--yes", "-d", "out"}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("Run it now? [y/N]")) << session.output();
  session.type("");
  EXPECT_EQ(session.finish(), 0) << session.output();
  EXPECT_EQ(session.output().find("Extract 4 entries"), std::string::npos) << session.output();
  EXPECT_FALSE(fs::exists(place() / "out/ran.txt"));
  EXPECT_EQ(tree_of(place() / "out").size(), 4u);
}

}  // namespace

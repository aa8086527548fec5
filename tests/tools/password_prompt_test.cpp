// The commands' hidden password prompt on a terminal (a pseudo-terminal
// here): the typing is not shown, and the terminal gets its mode back however
// the prompt ends, by a line, by the end of input or by a signal, so the
// shell that shares the terminal is never left without echo.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;
using terminal_session::TerminalSession;

struct CommandCase {
  const char *name;
  const char *program;
  std::vector<std::string> arguments;  // reads the password first
  int no_password_status;              // when the input ends at the prompt
};

void PrintTo(const CommandCase &command, std::ostream *out) { *out << command.name; }

const CommandCase torvik_case{"torvik", "torvik", {"--password-stdin", "out.zip", "a.txt"}, 2};
const CommandCase untorvik_case{"untorvik", "untorvik", {"--password-stdin", "-t", "e.zip"}, 3};

std::string program_path(const char *program) { return std::string(TORVIK_BINARY_DIR) + "/bin/" + program; }

class PasswordPromptTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "password-prompt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "tmp");
    std::ofstream(root_ / "a.txt") << "a file to encrypt\n";
    // An archive whose one entry needs the password "secret".
    std::string make = "cd '" + root_.string() + "' && env -u TORVIK_DRIVES '" + program_path("torvik") +
                       "' -q -P secret e.zip a.txt";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Starts the command on a terminal and waits until it asks with echo off;
  // the terminal's local modes before it started are in `before`.
  void start_at_prompt(const CommandCase &command, tcflag_t &before) {
    std::vector<std::string> argv{program_path(command.program)};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    session_.emplace(root_, root_ / "tmp", argv);
    ASSERT_TRUE(session_->started());
    auto modes = session_->initial_local_modes();
    ASSERT_TRUE(modes.has_value());
    before = *modes;
    ASSERT_TRUE(before & ECHO) << "a new terminal echoes";
    ASSERT_TRUE(session_->expect("Password: ")) << session_->output();
    ASSERT_TRUE(session_->wait_for_hidden_input()) << "echo stays on at the prompt";
  }

  fs::path root_;
  std::optional<TerminalSession> session_;
};

struct InterruptionCase {
  CommandCase command;
  int signal_number;
  const char *how;
};

void PrintTo(const InterruptionCase &interruption, std::ostream *out) {
  *out << interruption.command.name << " " << interruption.how;
}

class PasswordPromptInterrupted : public PasswordPromptTest,
                                  public testing::WithParamInterface<InterruptionCase> {};

TEST_P(PasswordPromptInterrupted, LeavesTheTerminalAsItWasAndEndsByTheSignal) {
  tcflag_t before = 0;
  ASSERT_NO_FATAL_FAILURE(start_at_prompt(GetParam().command, before));
  if (GetParam().signal_number == SIGINT) {
    session_->press("\x03");  // Ctrl-C: the terminal sends SIGINT
  } else {
    session_->send_signal(GetParam().signal_number);
  }
  EXPECT_EQ(session_->finish_by_signal(), GetParam().signal_number) << session_->output();
  auto after = session_->local_modes();
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(*after & ECHO) << "echo is still off after the command ended";
  EXPECT_EQ(*after, before);
  EXPECT_FALSE(fs::exists(root_ / "out.zip"));
}

INSTANTIATE_TEST_SUITE_P(Signals, PasswordPromptInterrupted,
                         testing::Values(InterruptionCase{torvik_case, SIGINT, "CtrlC"},
                                         InterruptionCase{torvik_case, SIGTERM, "Term"},
                                         InterruptionCase{torvik_case, SIGHUP, "HangUp"},
                                         InterruptionCase{untorvik_case, SIGINT, "CtrlC"},
                                         InterruptionCase{untorvik_case, SIGTERM, "Term"},
                                         InterruptionCase{untorvik_case, SIGHUP, "HangUp"}),
                         [](const auto &info) { return std::string(info.param.command.name) + info.param.how; });

class PasswordPromptAnswered : public PasswordPromptTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(PasswordPromptAnswered, TheTypedPasswordIsUsedButNotShown) {
  tcflag_t before = 0;
  ASSERT_NO_FATAL_FAILURE(start_at_prompt(GetParam(), before));
  session_->type("secret");
  EXPECT_EQ(session_->finish(), 0) << session_->output();
  EXPECT_EQ(session_->output().find("secret"), std::string::npos) << session_->output();
  auto after = session_->local_modes();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, before);
}

TEST_P(PasswordPromptAnswered, TheEndOfInputGivesNoPasswordAndEchoBack) {
  tcflag_t before = 0;
  ASSERT_NO_FATAL_FAILURE(start_at_prompt(GetParam(), before));
  session_->press("\x04");  // Ctrl-D on an empty line: the end of input
  EXPECT_EQ(session_->finish(), GetParam().no_password_status) << session_->output();
  EXPECT_NE(session_->output().find("no password given"), std::string::npos) << session_->output();
  auto after = session_->local_modes();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, before);
}

INSTANTIATE_TEST_SUITE_P(Commands, PasswordPromptAnswered, testing::Values(torvik_case, untorvik_case),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

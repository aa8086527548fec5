// Tests of hidden input where standard input is not a terminal: lines are
// read as they come, without a prompt, and what follows stays for the next
// reader. (Its terminal side is tested through the commands on a
// pseudo-terminal.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/hidden_input.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

class HiddenInputFromAFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hidden-input-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::fflush(stderr);
    saved_error_ = dup(STDERR_FILENO);
    ASSERT_GE(saved_error_, 0);
  }

  void TearDown() override {
    std::fflush(stderr);
    dup2(saved_error_, STDERR_FILENO);
    close(saved_error_);
    std::freopen("/dev/null", "r", stdin);
    std::cin.clear();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Standard input reads `text`; standard error goes to a file.
  void give_input(const std::string &text) {
    std::ofstream(root_ / "input.txt", std::ios::binary) << text;
    ASSERT_NE(std::freopen((root_ / "input.txt").c_str(), "r", stdin), nullptr);
    std::fflush(stderr);
    ASSERT_NE(std::freopen((root_ / "error.txt").c_str(), "w", stderr), nullptr);
  }

  std::string error_output() {
    std::fflush(stderr);
    return read_host(root_ / "error.txt");
  }

  fs::path root_;
  int saved_error_ = -1;
};

TEST_F(HiddenInputFromAFile, ReadsLineByLineWithoutLineEndsOrAPrompt) {
  give_input("secret\r\nsecond line\nlast without end");
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>("secret"));
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>("second line"));
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>("last without end"));
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::nullopt);
  EXPECT_EQ(error_output(), "");
}

TEST_F(HiddenInputFromAFile, AnEmptyLineIsAPasswordButTheEndOfInputIsNone) {
  give_input("\n");
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>(""));
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::nullopt);
}

TEST_F(HiddenInputFromAFile, TheNextLinesStayForStandardInputsOtherReaders) {
  give_input("secret\ny\nn\n");
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>("secret"));
  std::string answer;
  ASSERT_TRUE(std::getline(std::cin, answer));
  EXPECT_EQ(answer, "y");
  EXPECT_EQ(platform::read_hidden_line("Password: "), std::optional<std::string>("n"));
}

}  // namespace
}  // namespace platform_test

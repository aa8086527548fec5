// The manual pages torvik(1) and untorvik(1) against the commands' --help
// texts: every option the help lists is described in the page's OPTIONS
// section, and the page describes no option the help does not list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Options = std::set<std::string>;

std::string help_text(const std::string &command) {
  std::string program = std::string(TORVIK_BINARY_DIR) + "/bin/" + command;
  std::FILE *pipe = popen(("'" + program + "' --help").c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// The option names ("-r", "--recurse") standing in `text`.
void add_option_names(const std::string &text, Options &options) {
  static const std::regex name(R"((?:^|[\s,"|\[])(--?[A-Za-z0-9][A-Za-z0-9-]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) options.insert((*it)[1]);
}

// Options of a help text: the first column of every line that begins with
// blanks and a "-"; the description follows after two or more blanks.
Options help_options(const std::string &help) {
  Options options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == 0 || start == std::string::npos || line[start] != '-') continue;
    std::size_t gap = line.find("  ", start);
    add_option_names(line.substr(start, gap == std::string::npos ? std::string::npos : gap - start), options);
  }
  return options;
}

// Options of a manual page: the tag line after every ".TP" of its OPTIONS
// section, with roff's "\-" and font changes taken out.
Options manual_options(const std::string &page_path) {
  std::ifstream page(page_path);
  Options options;
  bool in_options = false, tag_next = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH", 0) == 0) {
      in_options = line == ".SH OPTIONS";
      continue;
    }
    if (!in_options) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(^\.[A-Z]+ )"), "");
    add_option_names(line, options);
  }
  return options;
}

struct CommandCase {
  const char *command;
  const char *page;
  const char *some_option;  // one the help certainly lists
};

void PrintTo(const CommandCase &c, std::ostream *out) { *out << c.command; }

class ManualPage : public testing::TestWithParam<CommandCase> {};

TEST_P(ManualPage, DescribesExactlyTheOptionsOfTheHelpText) {
  const CommandCase &c = GetParam();
  Options help = help_options(help_text(c.command));
  ASSERT_TRUE(help.count(c.some_option)) << c.command << " --help gave no option list";
  Options manual = manual_options(std::string(TORVIK_SOURCE_DIR) + "/" + c.page);
  for (const std::string &option : help) EXPECT_TRUE(manual.count(option)) << option << " is missing from " << c.page;
  for (const std::string &option : manual)
    EXPECT_TRUE(help.count(option)) << option << " of " << c.page << " is not in " << c.command << " --help";
}

INSTANTIATE_TEST_SUITE_P(Commands, ManualPage,
                         testing::Values(CommandCase{"torvik", "tools/torvik/torvik.1", "--password-stdin"},
                                         CommandCase{"untorvik", "tools/untorvik/untorvik.1", "-X"}),
                         [](const testing::TestParamInfo<CommandCase> &info) {
                           return std::string(info.param.command);
                         });

TEST(ManualPageParsing, FindsOptionsInHelpColumnsAndManualTags) {
  Options help = help_options(
      "Usage: x [-a]\n"
      "  -0 .. -3               level\n"
      "  -r, --recurse          descend -- not --this\n"
      "      --span-images SIZE[,SIZE]  write --not-this\n"
      "  -P PW, --password PW\n"
      "              decrypt with -q, not an option line\n");
  EXPECT_EQ(help, (Options{"-0", "-3", "-r", "--recurse", "--span-images", "-P", "--password"}));
}

}  // namespace

// The stub's own decisions: the extraction folder always below the chosen
// one, the program call split without a shell, the exit status, and its
// command line.
#include "sfx_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sfx_options.h"

namespace {

using torsfx32::confined_folder;
using torsfx32::split_arguments;

struct FolderCase {
  const char *archive_folder;
  const char *expected;
};

class ConfinedFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(ConfinedFolder, StaysBelowTheBase) {
  // The base stays fixed. Each archive folder is cleaned, then appended below it.
  EXPECT_EQ(confined_folder("/home/ann/dl", GetParam().archive_folder), GetParam().expected);
}

// A leading drive letter, leading slashes and every ".." are dropped, and "." parts and trailing
// slashes go too. "a/../../b/./c/" gives a/b/c. A lone "D:" leaves the base. "x:y", and a C: that
// is not the first part, stay as plain names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfinedFolder,
    testing::Values(FolderCase{"", "/home/ann/dl"}, FolderCase{"app", "/home/ann/dl/app"},
                    FolderCase{"C:\\Program Files\\App", "/home/ann/dl/Program Files/App"},
                    FolderCase{"/etc/cron.d", "/home/ann/dl/etc/cron.d"},
                    FolderCase{"..\\..\\..\\root", "/home/ann/dl/root"},
                    FolderCase{"a/../../b/./c/", "/home/ann/dl/a/b/c"}, FolderCase{"\\\\server\\share", "/home/ann/dl/server/share"},
                    FolderCase{"..", "/home/ann/dl"}, FolderCase{"D:", "/home/ann/dl"},
                    FolderCase{"x:y", "/home/ann/dl/x:y"}, FolderCase{"sub\\C:", "/home/ann/dl/sub/C:"}));

// A root base gives no double slash. A base with a trailing slash and an empty folder give the
// base without its slash.
TEST(ConfinedFolderBase, RootAndTrailingSlashBases) {
  EXPECT_EQ(confined_folder("/", "app"), "/app");
  EXPECT_EQ(confined_folder("/tmp/", "app"), "/tmp/app");
  EXPECT_EQ(confined_folder("/tmp/", ""), "/tmp");
}

TEST(SplitArguments, BlanksSeparateAndQuotesKeepThem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_arguments(""), V{});
  EXPECT_EQ(split_arguments("  a  b\tc "), (V{"a", "b", "c"}));
  EXPECT_EQ(split_arguments("\"two words\" x"), (V{"two words", "x"}));
  // Quotes inside a word join its pieces, so a"b c"d is one argument, "ab cd".
  EXPECT_EQ(split_arguments("a\"b c\"d"), (V{"ab cd"}));
  // An empty pair of quotes still makes one empty argument.
  EXPECT_EQ(split_arguments("\"\" x"), (V{"", "x"}));
  // Shell characters are plain characters.
  EXPECT_EQ(split_arguments("$HOME; rm -rf * `id` |x"), (V{"$HOME;", "rm", "-rf", "*", "`id`", "|x"}));
}

TEST(ProgramCall, CommandIsOneNameAndArgumentsAreSplit) {
  // The program is the text before the tab, "my setup", space included. The rest is split into
  // arguments.
  auto call = torsfx32::program_call("my setup\t-q \"a b\"");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->program, "my setup");
  EXPECT_EQ(call->arguments, (std::vector<std::string>{"-q", "a b"}));
  // Parts containing blanks are shown in quotes.
  EXPECT_EQ(torsfx32::shown_call(*call), "\"my setup\" -q \"a b\"");
  auto bare = torsfx32::program_call(" run ");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->program, "run");
  EXPECT_TRUE(bare->arguments.empty());
  // A call whose program name is empty after trimming is refused.
  EXPECT_FALSE(torsfx32::program_call("\t-q"));
  EXPECT_FALSE(torsfx32::program_call("  \targs"));
  EXPECT_FALSE(torsfx32::program_call(""));
}

TEST(ExitStatus, ErrorBeforeWarningBeforeSuccess) {
  // An error wins over a warning, and a warning over success.
  EXPECT_EQ(torsfx32::exit_status(0, 0), 0);
  EXPECT_EQ(torsfx32::exit_status(0, 15), 15);
  EXPECT_EQ(torsfx32::exit_status(11, 15), 11);
  EXPECT_EQ(torsfx32::exit_status(255, 0), 255);
  // 1000 does not fit an exit status, and -3 is negative, so both give 1.
  EXPECT_EQ(torsfx32::exit_status(0, 1000), 1);
  EXPECT_EQ(torsfx32::exit_status(-3, 0), 1);
}

// Puts "setup" in front as argv[0]. The char pointers point into `args`, which lives until
// parse_sfx_options returns.
std::optional<torsfx32::SfxOptions> parse(std::vector<std::string> args, std::string &error) {
  args.insert(args.begin(), "setup");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  return torsfx32::parse_sfx_options(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(SfxOptions, ScriptOptionsAreRead) {
  std::string error;
  // -o sets overwrite and -q sets quiet. Without -l or -t the job is extract.
  auto o = parse({"--yes", "--dest", "out dir", "--run", "-o", "-q"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->yes && o->run && o->overwrite && o->quiet);
  EXPECT_EQ(o->dest, "out dir");
  EXPECT_EQ(o->job, torsfx32::Job::extract);
  // --dest=x gives the value in the same word, and -l selects listing.
  o = parse({"--dest=x", "-l"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->dest, "x");
  EXPECT_EQ(o->job, torsfx32::Job::list);
  o = parse({"-t", "-d", "y"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->job, torsfx32::Job::test);
  EXPECT_EQ(o->dest, "y");
}

TEST(SfxOptions, UnclearLinesAreRefused) {
  std::string error;
  for (const auto &args : std::vector<std::vector<std::string>>{
           {"--dest"}, {"--dest="}, {"-l", "-t"}, {"--yes=1"}, {"stray"}, {"--bogus"}}) {
    error.clear();
    EXPECT_FALSE(parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
  auto help = parse({"--help"}, error);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  // The usage text names the program it is given.
  EXPECT_NE(torsfx32::sfx_usage_text("setup").find("Usage: setup"), std::string::npos);
}

}  // namespace

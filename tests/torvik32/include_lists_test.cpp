// Building the include list: "+"/"-" markers, empty pieces, the "*.*" rule,
// and list files with ";" comments and 999-character lines.
#include <gtest/gtest.h>

#include "include_lists.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// One row: the builder's default recursion, the text of "|"-separated pieces, and the expected
// patterns with their recursion, in order.
struct PatternsCase {
  bool recurse;
  const char *text;
  std::vector<std::pair<std::string, bool>> patterns;
};

class IncludePatterns : public testing::TestWithParam<PatternsCase> {};

// A "+" or "-" piece sets recursion for the next pattern only, which then goes back to the
// default. So "+|*.txt|*.doc" with default false gives *.txt recursive and *.doc not. A later
// marker replaces an earlier one ("+|-|x" gives x not recursive). A piece such as "-old.txt"
// yields no pattern. Empty pieces and empty text add nothing.
TEST_P(IncludePatterns, GivesPatternsWithTheirRecursion) {
  torvik32::IncludeListBuilder builder(GetParam().recurse);
  builder.add_patterns(GetParam().text);
  std::vector<std::pair<std::string, bool>> got;
  for (auto &p : builder.patterns()) got.emplace_back(p.pattern, p.recurse);
  EXPECT_EQ(got, GetParam().patterns);
}

INSTANTIATE_TEST_SUITE_P(
    PatternLists, IncludePatterns,
    testing::Values(PatternsCase{false, "+|*.txt|*.doc", {{"*.txt", true}, {"*.doc", false}}},
                    PatternsCase{true, "-|*.txt|*.doc", {{"*.txt", false}, {"*.doc", true}}},
                    PatternsCase{false, "-old.txt|a", {{"a", false}}},
                    PatternsCase{false, "||a||b|", {{"a", false}, {"b", false}}},
                    PatternsCase{false, "", {}},
                    PatternsCase{false, "+|-|x", {{"x", false}}}));

// A "+" with no pattern after it stays pending. add_all_when_empty then adds "*.*" with that
// marker's recursion, true, although the default is false. A second call adds nothing, as the list
// is no longer empty.
TEST(IncludeListBuilder, AllFilesWhenNothingWasGivenKeepsAPendingMarker) {
  torvik32::IncludeListBuilder builder(false);
  builder.add_piece("+");
  builder.add_all_when_empty();
  ASSERT_EQ(builder.patterns().size(), 1u);
  EXPECT_EQ(builder.patterns()[0].pattern, "*.*");
  EXPECT_TRUE(builder.patterns()[0].recurse);
  builder.add_all_when_empty();
  EXPECT_EQ(builder.patterns().size(), 1u);
}

class ListFileTest : public TorvikSandbox {};

// Tracing the file: "; heading" is dropped whole. "first;comment\r\n" is cut at ";" and the line
// end. The blank line is dropped. Surrounding spaces are kept. The last line is kept without its
// newline. The 1500-character line comes back as 999 then 501 characters.
TEST_F(ListFileTest, LinesAreCutAtCommentsAndLineEndsAndLongLinesContinue) {
  std::string long_line(1500, 'x');
  write_host(work() / "l.lst", "; heading\nfirst;comment\r\n\n  spaced  \nlast-without-end\n" + long_line +
                                   "\ntail");
  std::vector<std::string> lines;
  ASSERT_TRUE(torvik32::read_list_file(lib(work() / "l.lst"), lines));
  std::vector<std::string> expected{"first", "  spaced  ", "last-without-end", std::string(999, 'x'),
                                    std::string(501, 'x'), "tail"};
  EXPECT_EQ(lines, expected);
}

// A missing file gives false and adds no lines.
TEST_F(ListFileTest, MissingFileIsReported) {
  std::vector<std::string> lines;
  EXPECT_FALSE(torvik32::read_list_file(lib(work() / "none.lst"), lines));
  EXPECT_TRUE(lines.empty());
}

}  // namespace

// Include and exclude lists: "|"-separated texts and list files with comments,
// carriage returns, blank lines and "/" separators.
#include "pattern_lists.h"

#include <gtest/gtest.h>

#include "zip_fixture.h"

namespace {

using untorvik32::add_list_file_lines;
using untorvik32::build_pattern_list;

// Leading, trailing and doubled bars give empty pieces, which are dropped; an empty or all-bar
// text gives an empty list.
TEST(PatternLists, SplitsTextAtBarsWithoutEmptyPieces) {
  EXPECT_EQ(build_pattern_list("*.txt|*.doc", ""), (std::vector<std::string>{"*.txt", "*.doc"}));
  EXPECT_EQ(build_pattern_list("|*.txt||*.doc|", ""), (std::vector<std::string>{"*.txt", "*.doc"}));
  EXPECT_TRUE(build_pattern_list("", "").empty());
  EXPECT_TRUE(build_pattern_list("||", "").empty());
}

// Text from ';' on is dropped but the space before it stays, "\r\n" ends a line like "\n", empty
// lines vanish, a spaces-only line is kept, '/' becomes a backslash and a last line without a
// newline still counts.
TEST(PatternLists, ListFileLinesFollowCommentAndSeparatorRules) {
  std::vector<std::string> list;
  add_list_file_lines("*.txt ; the texts\r\n\r\ndocs/*.*\n;only a comment\n  \nlast", list);
  EXPECT_EQ(list, (std::vector<std::string>{"*.txt ", "docs\\*.*", "  ", "last"}));
}

// The text's pieces come first, then the file's lines in file order.
TEST(PatternLists, ReadsTheListFileAfterTheText) {
  untorvik_test::TempFolder dir;
  untorvik_test::write_file(dir / "list.lst", "b.*\n;x\n\nc/d\n");
  auto list = build_pattern_list("a.*", (dir / "list.lst").string());
  EXPECT_EQ(list, (std::vector<std::string>{"a.*", "b.*", "c\\d"}));
}

// A list file that does not exist raises no error and leaves just the text's pieces.
TEST(PatternLists, MissingListFileAddsNothing) {
  untorvik_test::TempFolder dir;
  EXPECT_EQ(build_pattern_list("a", (dir / "none.lst").string()), (std::vector<std::string>{"a"}));
}

// A name must match some include pattern and no exclude pattern: "secret.txt" matches "*.txt" but
// is still refused.
TEST(PatternLists, SelectionNeedsAnIncludeAndNoExclude) {
  std::vector<std::string> include{"*.txt", "*.doc"}, exclude{"secret*"};
  EXPECT_TRUE(untorvik32::is_selected("a.txt", include, exclude, false));
  EXPECT_TRUE(untorvik32::is_selected("b.doc", include, exclude, false));
  EXPECT_FALSE(untorvik32::is_selected("c.bin", include, exclude, false));
  EXPECT_FALSE(untorvik32::is_selected("secret.txt", include, exclude, false));
}

}  // namespace

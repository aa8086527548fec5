// match_pattern against a table of names and patterns: the name-part rule,
// the "*.*" and "*." endings, character classes and letter case.
#include "pattern_matching.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the name and pattern handed to match_pattern, the flag given as its third
// argument, and the result the row demands.
struct MatchCase {
  const char *name;
  const char *pattern;
  // With true, a pattern holding no backslash meets only the part after the name's last backslash,
  // so "sub\a.txt" meets "a.txt"; a pattern with a backslash still meets the whole name.
  bool name_part_rule;
  bool expected;
};

class MatchPatternTable : public testing::TestWithParam<MatchCase> {};

// The failure message prints the row, so a failing row can be found among the instantiations.
TEST_P(MatchPatternTable, AcceptsExactlyTheNamesItDescribes) {
  const auto &c = GetParam();
  EXPECT_EQ(untorvik32::match_pattern(c.name, c.pattern, c.name_part_rule), c.expected)
      << c.name << " vs " << c.pattern << " rule " << c.name_part_rule;
}

// "*.*" also accepts names with no dot or with folders, and "*" crosses backslashes; case is
// ignored both ways, while a trailing space or a missing last letter fails.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, MatchPatternTable,
    testing::Values(MatchCase{"read.me", "*.*", false, true}, MatchCase{"README", "*.*", false, true},
                    MatchCase{"docs\\a.txt", "*.*", false, true}, MatchCase{"a.txt", "*.txt", false, true},
                    MatchCase{"a.txt", "*.TXT", false, true}, MatchCase{"A.TXT", "a.txt", false, true},
                    MatchCase{"a.txt", "*.doc", false, false}, MatchCase{"a.txt", "?.txt", false, true},
                    MatchCase{"ab.txt", "?.txt", false, false}, MatchCase{"a", "a?", false, false},
                    MatchCase{"a.txt", "a.txt ", false, false}, MatchCase{"a.txt", "a.tx", false, false},
                    MatchCase{"abc", "a*c", false, true}, MatchCase{"ac", "a*c", false, true},
                    MatchCase{"abcbc", "a*bc", false, true}, MatchCase{"abcbd", "a*bc", false, false},
                    MatchCase{"x\\y\\z.c", "*z.c", false, true}, MatchCase{"", "*", false, true},
                    MatchCase{"", "?", false, false}));

// "*." accepts only names with no dot; "x.dir\README" passes only under the name-part rule,
// because without it the folder's dot counts. "abc*.*" still needs all of "abc".
INSTANTIATE_TEST_SUITE_P(
    Endings, MatchPatternTable,
    testing::Values(MatchCase{"README", "*.", false, true}, MatchCase{"read.me", "*.", false, false},
                    MatchCase{"READ", "R*.", false, true}, MatchCase{"x.dir\\README", "*.", true, true},
                    MatchCase{"x.dir\\README", "*.", false, false}, MatchCase{"abc", "abc*.*", false, true},
                    MatchCase{"abc.d", "abc*.*", false, true}, MatchCase{"ab", "abc*.*", false, false}));

INSTANTIATE_TEST_SUITE_P(
    NamePartRule, MatchPatternTable,
    testing::Values(MatchCase{"sub\\a.txt", "a.txt", true, true}, MatchCase{"sub\\a.txt", "a.txt", false, false},
                    MatchCase{"sub\\a.txt", "sub\\a.txt", true, true},
                    MatchCase{"sub\\a.txt", "sub\\*", false, true},
                    MatchCase{"other\\a.txt", "sub\\*", true, false},
                    MatchCase{"sub\\deep\\a.txt", "sub\\*.txt", true, true},
                    MatchCase{"a.txt", "a.txt", true, true}));

// Ranges ignore case, "!" and "^" negate, "-" is literal first or last, an escaped "]" is literal,
// and an unclosed or empty class matches nothing.
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, MatchPatternTable,
    testing::Values(MatchCase{"Beta.txt", "[a-c]*", false, true}, MatchCase{"Beta.txt", "[!a-c]*", false, false},
                    MatchCase{"delta", "[!a-c]*", false, true}, MatchCase{"delta", "[^a-c]*", false, true},
                    MatchCase{"beta", "[A-C]eta", false, true}, MatchCase{"-x", "[-a]x", false, true},
                    MatchCase{"ax", "[-a]x", false, true}, MatchCase{"bx", "[-a]x", false, false},
                    MatchCase{"]x", "[\\]]x", false, true}, MatchCase{"a", "[abc", false, false},
                    MatchCase{"", "[a]", false, false}, MatchCase{"x", "[]x", false, false},
                    MatchCase{"a-", "a[x-]", false, true}, MatchCase{"f7", "f[0-9]", false, true},
                    MatchCase{"fa", "f[0-9]", false, false}, MatchCase{"ab", "[a][b]", false, true}));

// A 1023-character pattern (1022 "?" then "*") is still matched against the 1100-letter name, but
// 1024 stars are refused even though stars alone fit any name.
TEST(MatchPattern, RefusesPatternsLongerThanItsBuffer) {
  std::string name(1100, 'a');
  EXPECT_TRUE(untorvik32::match_pattern(name, std::string(1023, '?').substr(0, 1022) + "*", false));
  EXPECT_FALSE(untorvik32::match_pattern(name, std::string(1024, '*'), false));
}

}  // namespace

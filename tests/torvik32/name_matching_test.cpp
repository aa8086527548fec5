// The library's own wildcard match, case by case from a table: extension
// split, "*" ending a segment, "?" at the end of a name, letter case.
#include <gtest/gtest.h>

#include "name_matching.h"

namespace {

// One row: a name, a pattern, and whether MatchName should accept it.
struct MatchCase {
  const char *name;
  const char *pattern;
  bool matches;
};

class MatchNameTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchNameTable, GivesTheExpectedAnswer) {
  const MatchCase &c = GetParam();
  EXPECT_EQ(torvik32::MatchName(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Patterns, MatchNameTable,
                         testing::Values(MatchCase{"readme.txt", "*.TXT", true},
                                         MatchCase{"readme.txt", "*", false},
                                         MatchCase{"README", "*", true},
                                         MatchCase{"A", "??", true},
                                         MatchCase{"AB", "?", false},
                                         MatchCase{"anything.at.all", "*.*", true},
                                         MatchCase{"noext", "*.*", true},
                                         MatchCase{"abc.txt", "a*b.txt", true},
                                         MatchCase{"axx.txt", "a*b.txt", true},
                                         MatchCase{"bxx.txt", "a*b.txt", false},
                                         MatchCase{"data.tar.gz", "*.gz", true},
                                         MatchCase{"data.tar.gz", "data.*", false},
                                         MatchCase{"data.tar.gz", "data.tar.*", true},
                                         MatchCase{"Dir\\File.Doc", "dir\\*.doc", true},
                                         MatchCase{"Dir\\File.Doc", "other\\*.doc", false},
                                         MatchCase{"a.txt", "a.tx", false},
                                         MatchCase{"a.tx", "a.txt", false},
                                         MatchCase{"a.", "a.", true},
                                         MatchCase{"", "*", true},
                                         MatchCase{"x.c", "?.?", true}));

}  // namespace

// Selection of archive entries by name: the wildcard matcher that include and
// exclude patterns go through, with its name-part rule, the "*.*" and "*."
// endings and character classes.
#pragma once

#include <cstddef>
#include <string_view>

namespace untorvik32 {

// Patterns longer than this never match: the run's pattern buffer holds no more.
constexpr std::size_t pattern_length_limit = 1023;

// True when `pattern` accepts the stored `name` ("\" separators). With
// `name_part_rule` on, a pattern without "\" is matched against the part of the
// name after its last "\" only. Letter case is ignored; "?" is one character,
// "*" any run (separators included), "[...]" a character class ("!" or "^"
// negates, "a-z" ranges, "\" escapes). A pattern ending in "*.*" also matches
// names without a dot; one ending in "*." matches only names without a dot.
bool match_pattern(std::string_view name, std::string_view pattern, bool name_part_rule);

}  // namespace untorvik32

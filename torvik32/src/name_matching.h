// The wildcard match of the compression library: selects entries for Delete
// and View, and tests names against exclude patterns, with its own rules for
// "*", "?" and the extension split (not the platform's enumeration rules).
#pragma once

#include <string_view>

namespace torvik32 {

// True when `name` matches `pattern`: both are upper-cased and split at their
// last "."; base and extension must each match. In a segment "*" matches the
// rest (later pattern characters are not examined) and "?" takes one
// character, or none at the end of the name. So "*.*" matches every name and
// a pattern without "." only names without ".".
bool MatchName(std::string_view name, std::string_view pattern);

}  // namespace torvik32

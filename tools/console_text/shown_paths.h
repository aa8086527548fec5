// Library paths (`C:\home\ann\docs\a.txt`) as a person at the shell knows
// them: host directories for drive letters, "/" separators, and relative to
// the working folder when they lie below it (`docs/a.txt`).
#pragma once

#include <string>

namespace console_text {

// `path` in the host's form. A drive letter becomes its folder (TORVIK_DRIVES);
// a path below the working folder (as it was when first asked) loses that
// folder; a path without a drive letter, such as a stored name, only has
// its separators changed.
std::string shown_path(const std::string &path);

}  // namespace console_text

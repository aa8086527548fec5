// The explanations of the compression library's error and warning codes, as
// the archive manager's message table gives them.
#pragma once

#include <string>

namespace torvik_cli {

// The text of compression error `code` (warning when `warning` is true); a
// generic text for codes without a row.
std::string explain_code(int code, bool warning);

}  // namespace torvik_cli

// The explanations of the decompression library's error and warning codes,
// as the archive manager's message table gives them.
#pragma once

#include <string>

namespace untorvik_cli {

// The text of decompression error `code` (warning when `warning` is true);
// a generic text for codes without a row.
std::string explain_code(int code, bool warning);

}  // namespace untorvik_cli

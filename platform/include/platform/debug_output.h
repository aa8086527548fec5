// Debug output: trace lines for developers, written to standard error only
// when the setting TORVIK_DEBUG is on (set and neither empty nor "0").
#pragma once

#include <string_view>

namespace platform {

// Writes `text` unchanged (no line end added) when debug output is on.
void debug_output(std::string_view text);

// True when TORVIK_DEBUG is on (read on every call).
bool debug_output_enabled();

}  // namespace platform

// Debug output to standard error, on only while TORVIK_DEBUG is set to a
// value other than empty or "0".
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool debug_output_enabled() {
  const char *value = std::getenv("TORVIK_DEBUG");
  return value && *value && !(value[0] == '0' && value[1] == '\0');
}

void debug_output(std::string_view text) {
  if (!debug_output_enabled() || text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform

// The segment-wise wildcard match used for entry selection and exclusion.
#include "name_matching.h"

#include <string>

namespace torvik32 {
namespace {

// Names and patterns are cut to the library's 1,024-character path buffers.
constexpr std::size_t name_buffer_size = 1024;

std::string upper_copy(std::string_view text) {
  std::string out(text.substr(0, name_buffer_size - 1));
  for (char &c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool match_segment(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size() || name[n] != p) return false;
    ++n;
  }
  return n == name.size();
}

// Splits at the last "."; without one the extension is empty.
void split_extension(std::string_view text, std::string_view &base, std::string_view &extension) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    base = text;
    extension = {};
  } else {
    base = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

}  // namespace

bool MatchName(std::string_view name, std::string_view pattern) {
  std::string n = upper_copy(name);
  std::string p = upper_copy(pattern);
  std::string_view name_base, name_extension, pattern_base, pattern_extension;
  split_extension(n, name_base, name_extension);
  split_extension(p, pattern_base, pattern_extension);
  return match_segment(name_extension, pattern_extension) && match_segment(name_base, pattern_base);
}

}  // namespace torvik32

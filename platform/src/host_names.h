// Name helpers shared by the platform sources: ASCII letter case as the
// original platform compares names, and textual normalisation of host paths.
#pragma once

#include <string>
#include <string_view>

namespace platform::host_names {

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}

// Orders names with letter case ignored, then by bytes, so listings are stable.
inline bool name_before(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(to_lower(a[i]));
    unsigned char y = static_cast<unsigned char>(to_lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// An absolute host path with `.`, `..` and repeated '/' resolved ("/" at least).
std::string normalise_host(std::string_view path);

// The entry of the host directory `directory` ("" for "/") whose name equals
// `name` but for letter case; the first in byte order when several do; empty
// when none.
std::string find_name_ignoring_case(const std::string &directory, const std::string &name);

// Keep the folder listings behind find_name_ignoring_case exact after this
// layer itself adds or removes an entry, so the listing of a folder is read
// once rather than for every new file in it.
void note_created(const std::string &host_path);
void note_removed(const std::string &host_path);

}  // namespace platform::host_names

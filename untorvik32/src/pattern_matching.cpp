// The wildcard matcher behind include and exclude patterns. Every pattern
// token except "*" consumes exactly one subject character, so one backtrack
// point (the latest "*") is enough for a complete match.
#include "pattern_matching.h"

#include <string>

namespace untorvik32 {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches the class that starts at pattern[p] == '[' against `c`. Sets `next`
// to the index after the closing "]"; returns false for a class without one.
bool match_class(std::string_view pattern, std::size_t p, char c, bool &matched, std::size_t &next) {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  while (i < pattern.size()) {
    char low = pattern[i];
    if (low == ']') {
      matched = hit != negate;
      next = i + 1;
      return true;
    }
    if (low == '\\') {
      if (++i >= pattern.size()) return false;
      low = pattern[i];
    }
    ++i;
    char high = low;
    // "a-z" is a range unless the "-" is the last thing before "]".
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      std::size_t j = i + 1;
      if (pattern[j] == '\\') {
        if (++j >= pattern.size()) return false;
      }
      high = pattern[j];
      i = j + 1;
    }
    unsigned char lo = static_cast<unsigned char>(lower(low));
    unsigned char hi = static_cast<unsigned char>(lower(high));
    unsigned char ch = static_cast<unsigned char>(c);
    if (lo <= ch && ch <= hi) hit = true;
  }
  return false;
}

bool match_whole(std::string_view pattern, std::string_view subject) {
  std::size_t p = 0, s = 0;
  std::size_t star_p = std::string_view::npos, star_s = 0;
  while (true) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_s = s;
      continue;
    }
    if (p == pattern.size() && s == subject.size()) return true;
    bool step = false;
    std::size_t next_p = p + 1;
    if (p < pattern.size() && s < subject.size()) {
      char c = lower(subject[s]);
      if (pattern[p] == '?') {
        step = true;
      } else if (pattern[p] == '[') {
        bool matched = false;
        if (!match_class(pattern, p, c, matched, next_p)) return false;  // never matches
        step = matched;
      } else {
        step = lower(pattern[p]) == c;
      }
    }
    if (step) {
      p = next_p;
      ++s;
      continue;
    }
    if (star_p == std::string_view::npos || star_s >= subject.size()) return false;
    p = star_p;
    s = ++star_s;
  }
}

}  // namespace

bool match_pattern(std::string_view name, std::string_view pattern, bool name_part_rule) {
  if (pattern.size() > pattern_length_limit) return false;
  std::string_view subject = name;
  std::size_t cut = name.rfind('\\');
  if (name_part_rule && pattern.find('\\') == std::string_view::npos && cut != std::string_view::npos)
    subject = name.substr(cut + 1);

  std::string effective(pattern);
  if (effective.size() >= 3 && effective.compare(effective.size() - 3, 3, "*.*") == 0) {
    effective.resize(effective.size() - 2);
  } else if (effective.size() >= 2 && effective.compare(effective.size() - 2, 2, "*.") == 0) {
    if (subject.find('.') != std::string_view::npos) return false;
    effective.pop_back();
  }
  return match_whole(effective, subject);
}

}  // namespace untorvik32

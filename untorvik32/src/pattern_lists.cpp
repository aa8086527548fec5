// Building the include and exclude lists from pattern texts and list files,
// and the selection test that combines them.
#include "pattern_lists.h"

#include "pattern_matching.h"
#include "platform/file_stream.h"

namespace untorvik32 {

// Reads the text one character at a time. A "\n" ends a line, a "\r" is dropped wherever it
// appears, and a ";" hides the rest of its line. For example, "a/b.txt ; note\r\n" adds "a\b.txt "
// with its trailing space kept, because only the characters before ";" count.
void add_list_file_lines(std::string_view text, std::vector<std::string> &list) {
  std::string line;
  bool in_comment = false;
  // Ends the comment together with its line. Lines that were empty, or held only a comment, are
  // never added.
  auto finish = [&] {
    if (!line.empty()) list.push_back(line);
    line.clear();
    in_comment = false;
  };
  for (char c : text) {
    if (c == '\n') {
      finish();
    } else if (c == '\r' || in_comment) {
      continue;
    } else if (c == ';') {
      in_comment = true;
    } else {
      line += c == '/' ? '\\' : c;
    }
  }
  // A last line without a final "\n" is still added.
  finish();
}

std::vector<std::string> build_pattern_list(std::string_view patterns, const std::string &list_file) {
  std::vector<std::string> list;
  std::size_t start = 0;
  // The loop runs while start is at most the size, so a final piece with no "|" after it is still
  // taken. For example, "a||b|" gives "a" and "b", and "" gives nothing.
  while (start <= patterns.size()) {
    std::size_t end = patterns.find('|', start);
    if (end == std::string_view::npos) end = patterns.size();
    if (end > start) list.emplace_back(patterns.substr(start, end - start));
    start = end + 1;
  }
  if (!list_file.empty()) {
    platform::File file;
    // A list file that cannot be opened is passed over, and the patterns from the text remain.
    if (platform::succeeded(file.open(list_file, platform::OpenMode::read))) {
      std::string text;
      char chunk[4096];
      while (std::size_t n = file.read(chunk, sizeof chunk)) text.append(chunk, n);
      add_list_file_lines(text, list);
    }
  }
  return list;
}

// The exclude list is checked only for names that at least one include pattern accepts. An empty
// include list selects nothing.
bool is_selected(std::string_view name, const std::vector<std::string> &include,
                 const std::vector<std::string> &exclude, bool name_part_rule) {
  bool included = false;
  for (const auto &pattern : include) {
    if (match_pattern(name, pattern, name_part_rule)) {
      included = true;
      break;
    }
  }
  if (!included) return false;
  for (const auto &pattern : exclude) {
    if (match_pattern(name, pattern, name_part_rule)) return false;
  }
  return true;
}

}  // namespace untorvik32

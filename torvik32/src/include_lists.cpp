// Pattern lists of a run: recursion markers, list files and the "*.*" rule.
#include "include_lists.h"

#include "platform/file_stream.h"

namespace torvik32 {
namespace {

// List-file lines are read into a 1,000-byte buffer: longer lines continue as
// further lines, as they always have.
constexpr std::size_t line_limit = 999;

}  // namespace

std::vector<std::string> split_patterns(const std::string &text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    if (bar > start) pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

// A "+" or "-" marker only sets the recursion of the next pattern: once a pattern is stored,
// `next_recurse_` goes back to the run's default, so "+|a|b" with a default of false makes "a"
// recursive but not "b".
void IncludeListBuilder::add_piece(const std::string &piece) {
  if (piece.empty()) return;
  if (piece[0] == '+') {
    next_recurse_ = true;
  } else if (piece[0] == '-') {
    next_recurse_ = false;
  } else {
    patterns_.push_back({piece, next_recurse_});
    next_recurse_ = recurse_;
  }
}

void IncludeListBuilder::add_patterns(const std::string &text) {
  for (const auto &piece : split_patterns(text)) add_piece(piece);
}

void IncludeListBuilder::add_all_when_empty() {
  // The added "*.*" takes `next_recurse_`, so a marker given as the last piece still decides
  // whether this pattern recurses.
  if (patterns_.empty()) patterns_.push_back({"*.*", next_recurse_});
}

bool read_list_file(const std::string &path, std::vector<std::string> &lines) {
  platform::File file;
  if (!platform::succeeded(file.open(path, platform::OpenMode::read))) return false;
  std::string content;
  char block[4096];
  // Reads the whole file into `content` until a read returns 0, then splits it.
  for (;;) {
    std::size_t n = file.read(block, sizeof block);
    if (n == 0) break;
    content.append(block, n);
  }
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    // A line runs up to and including its "\n", or to the end of the file for a last line without
    // one; capped at 999 bytes, a 1,500-byte line becomes a 999-byte line and then a 501-byte one.
    std::size_t take = (end == std::string::npos ? content.size() : end + 1) - at;
    if (take > line_limit) take = line_limit;
    std::string line = content.substr(at, take);
    at += take;
    std::size_t cut = line.find(';');
    // A ";" anywhere takes priority; without one, the line is cut at its first CR or LF, so
    // "a;b\r\n" gives "a" and "c\r\n" gives "c".
    if (cut == std::string::npos) cut = line.find_first_of("\r\n");
    if (cut != std::string::npos) line.resize(cut);
    if (!line.empty()) lines.push_back(line);
  }
  return true;
}

}  // namespace torvik32

// The self-extractor's console: decompression messages turned into lines for
// a person, in plain stdio so the stub stays small.
#include "sfx_console.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "message_table/message_table.h"
#include "sfx_host.h"
#include "untorvik32.h"

namespace torsfx32 {
namespace {

// Always gives at least one field: "" gives {""}, "a||b" gives {"a","","b"} and a trailing "|"
// gives an empty last field.
std::vector<std::string> split_fields(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

// Only a C drive root is shortened: "C:\dir\f.txt" gives "/dir/f.txt", while "D:\x" gives "D:/x".
std::string host_form(const std::string &library_path) {
  std::string path = library_path;
  if (path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && path[2] == '\\') path.erase(0, 2);
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string explained(int code, bool warning) {
  return message_table::explain_code(TORVIK_LIBRARY_DECOMPRESSION, warning, code);
}

// The prompt has no line end, so it is flushed before reading. "yes" and "Y" count as yes; an
// empty line or end of input counts as no.
bool ask_yes(const std::string &question) {
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  auto answer = read_line();
  return answer && !answer->empty() && ((*answer)[0] == 'y' || (*answer)[0] == 'Y');
}

// A null text is handled as an empty one. The library argument is not used.
int16_t SfxConsole::callback(int32_t, int32_t kind, const char *text, intptr_t user) {
  return reinterpret_cast<SfxConsole *>(user)->handle(kind, text ? text : "");
}

// The library may know the archive by a substitute name; that name is shown as the user's own file
// name.
std::string SfxConsole::shown(const std::string &library_path) const {
  std::string host = host_form(library_path);
  return host == settings_.archive_name ? settings_.shown_name : host;
}

// "\r\033[K" returns to the start of the line and erases it. It is sent only after a progress line
// was printed, so other output is not disturbed.
void SfxConsole::clear_progress() {
  if (!progress_shown_) return;
  std::fprintf(stderr, "\r\033[K");
  progress_shown_ = false;
}

// Checked in order: --overwrite replaces everything, an earlier "all" or "none" answer is
// repeated, and without a terminal the file is kept. Only then is a person asked.
int16_t SfxConsole::ask_overwrite(const std::string &path) {
  if (settings_.overwrite) return TORVIK_ANSWER_REPLACE_ALL;
  if (overwrite_all_ >= 0) return static_cast<int16_t>(overwrite_all_);
  if (!settings_.can_ask) {
    std::fprintf(stderr, "kept existing file %s\n", path.c_str());
    return TORVIK_ANSWER_KEEP;
  }
  clear_progress();
  // Answers are case-sensitive, "n" keeps one file and "N" keeps all. Any other answer asks again;
  // end of input keeps the file.
  for (;;) {
    std::fprintf(stderr, "replace %s? [y]es, [n]o, [A]ll, [N]one: ", path.c_str());
    std::fflush(stderr);
    auto answer = read_line();
    if (!answer) return TORVIK_ANSWER_KEEP;
    if (*answer == "y") return TORVIK_ANSWER_REPLACE;
    if (*answer == "n") return TORVIK_ANSWER_KEEP;
    if (*answer == "A") return static_cast<int16_t>(overwrite_all_ = TORVIK_ANSWER_REPLACE_ALL);
    if (*answer == "N") return static_cast<int16_t>(overwrite_all_ = TORVIK_ANSWER_KEEP_ALL);
  }
}

int16_t SfxConsole::handle(int kind, const std::string &text) {
  auto f = split_fields(text);
  switch (kind) {
    case TORVIK_MSG_ARCHIVE_COMMENT:  // path|count|text
      // The comment is everything after the second "|", so a "|" inside the comment survives:
      // "p|1|a|b" gives "a|b".
      if (f.size() >= 3) comment_ = text.substr(f[0].size() + 1 + f[1].size() + 1);
      break;
    case TORVIK_MSG_ENTRY_LISTED: {  // archive|folder|name|size|packed|saved|date|time|...
      // Entries with fewer than eight fields are not counted at all.
      if (f.size() < 8) break;
      // Entries are counted and summed even when not listing, so the entries() and total_size()
      // accessors work for a silent survey. A size that is not a number adds 0.
      ++entries_;
      total_size_ += std::strtoull(f[3].c_str(), nullptr, 10);
      total_packed_ += std::strtoull(f[4].c_str(), nullptr, 10);
      if (!settings_.listing) break;
      if (entries_ == 1)
        std::printf("%10s %10s %5s  %-10s %-8s  %s\n", "Size", "Packed", "Saved", "Date", "Time", "Name");
      // Folder and name are joined the library's way with "\" and then converted by host_form,
      // e.g. "docs" and "a.txt" give "docs/a.txt".
      std::string name = f[1].empty() ? f[2] : (f[2].empty() ? f[1] : f[1] + "\\" + f[2]);
      std::printf("%10s %10s %4s%%  %-10s %-8s  %s\n", f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str(),
                  f[7].c_str(), host_form(name).c_str());
      break;
    }
    case TORVIK_MSG_EXTRACT_PROGRESS:
    case TORVIK_MSG_TEST_PROGRESS:  // archive|name|size|done|percent|...
      // Progress is drawn over the same line each time and is erased by clear_progress before any
      // other output.
      if (!settings_.progress || settings_.quiet || f.size() < 5) break;
      std::fprintf(stderr, "\r\033[K%s %s %3s%%", kind == TORVIK_MSG_EXTRACT_PROGRESS ? "extracting" : "testing", host_form(f[1]).c_str(),
                   f[4].c_str());
      std::fflush(stderr);
      progress_shown_ = true;
      break;
    case TORVIK_MSG_ENTRY_EXTRACTED:
    case TORVIK_MSG_ENTRY_TESTED:  // archive|name|...
      clear_progress();
      if (!settings_.quiet && f.size() >= 2)
        std::printf("%s %s\n", kind == TORVIK_MSG_ENTRY_EXTRACTED ? "extracted:" : "OK", host_form(f[1]).c_str());
      break;
    case TORVIK_MSG_DISK_CHANGE:
      // A self-extractor is one file; there are no other volumes to insert.
      return TORVIK_REPLY_ABORT;
    case TORVIK_MSG_ERROR_REPORT:
    case TORVIK_MSG_WARNING_REPORT: {  // archive|detail|code
      clear_progress();
      // A missing code is reported as 0.
      int code = f.size() >= 3 ? std::atoi(f[2].c_str()) : 0;
      bool warning = kind == TORVIK_MSG_WARNING_REPORT;
      std::string detail = f.size() >= 2 && !f[1].empty() ? f[1] : "";
      std::fprintf(stderr, "%s %d: %s%s%s\n", warning ? "warning" : "error", code, explained(code, warning).c_str(),
                   detail.empty() ? "" : ": ", detail.empty() ? "" : shown(detail).c_str());
      break;
    }
    case TORVIK_MSG_OVERWRITE_PROMPT:  // archive|path|...
      // A prompt without a path keeps the existing file.
      if (f.size() < 2) return TORVIK_ANSWER_KEEP;
      return ask_overwrite(host_form(f[1]));
    default:
      break;
  }
  return TORVIK_REPLY_CONTINUE;
}

// The progress line is cleared on every run. The totals line appears only when listing found at
// least one entry.
void SfxConsole::finish() {
  clear_progress();
  if (!settings_.listing || entries_ == 0) return;
  // The percentage saved is computed with integers. std::min keeps a packed total larger than the
  // size from wrapping below zero. Example: size 1000, packed 250 gives 750*100/1000 = 75; size 0
  // gives 0.
  unsigned long long saved =
      total_size_ ? (total_size_ - std::min(total_size_, total_packed_)) * 100 / total_size_ : 0;
  std::printf("%10llu %10llu %4llu%%  %lu file%s\n", total_size_, total_packed_, saved, entries_,
              entries_ == 1 ? "" : "s");
}

}  // namespace torsfx32

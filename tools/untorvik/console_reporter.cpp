// The untorvik command's view of a run: listed entries as a table, a progress
// line on a terminal, finished entries, explained errors and warnings, and the
// overwrite question and disk requests on a terminal.
#include "console_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "message_table/message_table.h"
#include "progress_line.h"
#include "shown_paths.h"
#include "untorvik32.h"

namespace untorvik_cli {
namespace {

using console_text::shown_path;

// Splits on every "|": an empty text gives one empty field, "a||b" gives three, and a trailing "|"
// gives an empty last field.
std::vector<std::string> split_fields(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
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

// Static entry point for the library: `user` is taken to be the ConsoleReporter, and a null text
// is handled as "".
int16_t ConsoleReporter::callback(int32_t, int32_t kind, const char *text, intptr_t user) {
  return reinterpret_cast<ConsoleReporter *>(user)->handle(kind, text ? text : "");
}

// Returns to the start of the line and erases it, so the next output does not follow the progress
// text; it does nothing when no progress line is up.
void ConsoleReporter::clear_progress() {
  if (!progress_shown_) return;
  std::fprintf(stderr, "\r\033[K");
  progress_shown_ = false;
}

// Once an "A" or "N" answer has set overwrite_all_, it answers every later prompt without asking.
// Without a terminal, or when input ends, the file is kept. Any other answer asks again.
int16_t ConsoleReporter::ask_overwrite(const std::string &path) {
  if (overwrite_all_ >= 0) return static_cast<int16_t>(overwrite_all_);
  if (!settings_.can_ask) return TORVIK_ANSWER_KEEP;
  clear_progress();
  while (true) {
    std::fprintf(stderr, "replace %s? [y]es, [n]o, [A]ll, [N]one: ", path.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return TORVIK_ANSWER_KEEP;
    if (answer == "y") return TORVIK_ANSWER_REPLACE;
    if (answer == "n") return TORVIK_ANSWER_KEEP;
    if (answer == "A") return static_cast<int16_t>(overwrite_all_ = TORVIK_ANSWER_REPLACE_ALL);
    if (answer == "N") return static_cast<int16_t>(overwrite_all_ = TORVIK_ANSWER_KEEP_ALL);
  }
}

int16_t ConsoleReporter::ask_for_disk(const std::string &number) {
  clear_progress();
  // The library sends "0" to ask for the last disk.
  const bool last = number == "0";
  if (!settings_.can_ask) {
    // Nobody can change disks: the run stops instead of waiting for ever.
    std::fprintf(stderr, "untorvik: the archive is spanned over several disks; %s is needed and there is no "
                         "terminal to ask for it\n",
                 last ? "its last disk" : ("disk " + number).c_str());
    return TORVIK_REPLY_ABORT;
  }
  if (last)
    std::fprintf(stderr, "This disk is part of a spanned archive. Put in its last disk and press Enter (q to stop): ");
  else
    std::fprintf(stderr, "Put in disk %s of the spanned archive and press Enter (q to stop): ", number.c_str());
  std::fflush(stderr);
  std::string answer;
  // End of input, "q" or "quit" stops the run; any other line, an empty one included, continues
  // with the disk now in.
  if (!std::getline(std::cin, answer) || answer == "q" || answer == "quit") return TORVIK_REPLY_ABORT;
  return 0;
}

int16_t ConsoleReporter::handle(int kind, const std::string &text) {
  auto f = split_fields(text);
  switch (kind) {
    // The comment is printed from the offset after the path and count, not from f[2], so a comment
    // that contains "|" is kept whole: for "a.zip|1|x|y" the offset is 5+1+1+1 = 8 and "x|y" is
    // printed.
    case TORVIK_MSG_ARCHIVE_COMMENT: {  // path|count|text
      if (!(settings_.show_comment || settings_.listing) || f.size() < 3) break;
      std::size_t at = f[0].size() + 1 + f[1].size() + 1;
      clear_progress();
      std::printf("%s\n", text.substr(at).c_str());
      break;
    }
    case TORVIK_MSG_ENTRY_LISTED: {
      if (f.size() < 12) break;
      if (listed_ == 0)
        std::printf("%10s %10s %5s  %-10s %-8s  %s\n", "Size", "Packed", "Saved", "Date", "Time", "Name");
      // Field 1 is the stored folder and field 2 the name; they are joined with "\" only when both
      // are present.
      std::string name = f[1].empty() ? f[2] : (f[2].empty() ? f[1] : f[1] + "\\" + f[2]);
      std::printf("%10s %10s %4s%%  %-10s %-8s  %s\n", f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str(),
                  f[7].c_str(), shown_path(name).c_str());
      ++listed_;
      // The totals for finish() add the size and packed fields; a field that is not a number adds
      // 0.
      listed_size_ += std::strtoull(f[3].c_str(), nullptr, 10);
      listed_compressed_ += std::strtoull(f[4].c_str(), nullptr, 10);
      break;
    }
    case TORVIK_MSG_EXTRACT_PROGRESS:
    case TORVIK_MSG_TEST_PROGRESS: {  // archive|name|size|done|percent|entries|index from 0|...
      if (!settings_.progress_line || settings_.quiet || f.size() < 7) break;
      // The entry index counts from 0 and is shown from 1: percent "37", index "4" and count "10"
      // give " 37% (5 of 10)".
      const std::string after =
          " " + f[4] + "% (" + std::to_string(std::atol(f[6].c_str()) + 1) + " of " + f[5] + ")";
      const int width = console_text::terminal_width(platform::StandardStream::error);
      const std::string line =
          console_text::fit_progress_line(kind == TORVIK_MSG_EXTRACT_PROGRESS ? "extracting " : "testing ", shown_path(f[1]), after, width);
      // Overwrites the current line rather than starting a new one, so the progress stays on a
      // single line.
      std::fprintf(stderr, "\r\033[K%s", line.c_str());
      std::fflush(stderr);
      progress_shown_ = true;
      break;
    }
    case TORVIK_MSG_ENTRY_EXTRACTED:
    case TORVIK_MSG_ENTRY_TESTED: {
      clear_progress();
      if (!settings_.quiet && f.size() >= 2)
        std::printf("%s %s\n", kind == TORVIK_MSG_ENTRY_EXTRACTED ? "extracted:" : "OK", shown_path(f[1]).c_str());
      break;
    }
    case TORVIK_MSG_DISK_CHANGE:  // archive|number (0 for the last disk)
      // A message without a disk number is taken as a request for the last disk.
      return ask_for_disk(f.size() >= 2 ? f[1] : "0");
    case TORVIK_MSG_ERROR_REPORT:
    case TORVIK_MSG_WARNING_REPORT: {  // archive|detail|code
      clear_progress();
      // A missing code is shown as 0, and without a detail the archive name is shown instead.
      int code = f.size() >= 3 ? std::atoi(f[2].c_str()) : 0;
      bool warning = kind == TORVIK_MSG_WARNING_REPORT;
      std::string detail = f.size() >= 2 && !f[1].empty() ? f[1] : (f.empty() ? "" : f[0]);
      std::fprintf(stderr, "untorvik: %s %d: %s%s%s\n", warning ? "warning" : "error", code,
                   message_table::explain_code(TORVIK_LIBRARY_DECOMPRESSION, warning, code).c_str(), detail.empty() ? "" : ": ",
                   shown_path(detail).c_str());
      break;
    }
    case TORVIK_MSG_OVERWRITE_PROMPT:
      if (f.size() >= 2) return ask_overwrite(shown_path(f[1]));
      // A prompt without a path keeps the existing file.
      return TORVIK_ANSWER_KEEP;
    default:
      break;
  }
  // Every other message, and every case that only prints, lets the run continue.
  return TORVIK_REPLY_CONTINUE;
}

// The progress line is always cleared; the totals line appears only for a listing with at least
// one entry.
void ConsoleReporter::finish() {
  clear_progress();
  if (!settings_.listing || listed_ == 0) return;
  // A packed size above the size counts as 0% saved; size 1000 with packed 250 gives 750*100/1000
  // = 75%.
  long saved = listed_size_ ? static_cast<long>((listed_size_ - std::min(listed_size_, listed_compressed_)) * 100 /
                                                listed_size_)
                            : 0;
  std::printf("%10llu %10llu %4ld%%  %lu entr%s\n", listed_size_, listed_compressed_, saved, listed_,
              listed_ == 1 ? "y" : "ies");
}

}  // namespace untorvik_cli

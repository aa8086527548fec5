// The torvik command's one callback: decodes the "|"-separated messages of
// the compression library and shows them for a person at a terminal.
#include "torvik_console.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "torvik32.h"
#include "message_table/message_table.h"
#include "progress_line.h"
#include "shown_paths.h"
#include "torvik_named_folders.h"

namespace torvik_cli {
namespace {

// File-level state shared by the callback and finish_listing. The settings are copied in by
// install_console; the listing counters add up over the whole run.
ConsoleSettings settings;
bool progress_shown = false;
unsigned long listed = 0, listed_size = 0, listed_compressed = 0;
bool header_printed = false;

// Empty fields in the middle are kept, but a trailing empty one is dropped: "a||b" gives three
// fields, "a|b|" two. field() returns "" for a missing index, so both read the same.
std::vector<std::string> split_fields(const char *text) {
  std::vector<std::string> out;
  std::string current;
  for (const char *p = text; *p; ++p) {
    if (*p == '|') {
      out.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

void clear_progress() {
  if (progress_shown) {
    // Carriage return followed by the ANSI erase-to-end-of-line sequence. It wipes the progress
    // line so the next output does not run into it.
    std::fprintf(stderr, "\r\033[K");
    progress_shown = false;
  }
}

std::string field(const std::vector<std::string> &f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

// A stored name or a path of the library as the user typed it: "/" separators,
// relative to the working folder, staged folders by their own path.
std::string shown(const std::string &path) {
  std::string host = console_text::shown_path(path);
  return settings.folders ? settings.folders->typed_path(host) : host;
}

// "Zipping NAME, P% done. (K of N)" within the terminal's width.
void show_progress(const std::string &name, const std::string &percent, long number, const std::string &count) {
  // number is the 1-based position of the entry shown, and count is the total as the library sent
  // it.
  std::string after = ", " + percent + "% done. (" + std::to_string(number) + " of " + count + ")";
  const int width = console_text::terminal_width(platform::StandardStream::error);
  std::string line = console_text::fit_progress_line("Zipping ", shown(name), after, width);
  // No line end is written, so the next progress update overwrites this line in place.
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  progress_shown = true;
}

void show_listed(const std::vector<std::string> &f) {
  if (!header_printed) {
    std::printf("%10s %10s %5s  %-10s %-8s  %s\n", "Size", "Packed", "Ratio", "Date", "Time", "Name");
    header_printed = true;
  }
  // Takes field 1 as the name, falling back to field 2 when field 1 is empty. Separators are shown
  // as '/'.
  std::string name = field(f, 1).empty() ? field(f, 2) : field(f, 1);
  for (char &c : name)
    if (c == '\\') c = '/';
  std::printf("%10s %10s %4s%%  %-10s %-8s  %s\n", field(f, 3).c_str(), field(f, 4).c_str(), field(f, 5).c_str(),
              field(f, 6).c_str(), field(f, 7).c_str(), name.c_str());
  ++listed;
  // The totals printed by finish_listing are sums of fields 3 and 4; strtoul gives 0 for a field
  // that is not a number.
  listed_size += std::strtoul(field(f, 3).c_str(), nullptr, 10);
  listed_compressed += std::strtoul(field(f, 4).c_str(), nullptr, 10);
}

int16_t ask_overwrite(const std::vector<std::string> &f) {
  // Without a terminal the existing entry is kept, so a run without a terminal never replaces
  // anything it would have asked about.
  if (!settings.ask) return TORVIK_ANSWER_KEEP;  // nobody to ask
  clear_progress();
  std::fprintf(stderr, "%s exists in the archive (%s bytes, %s); replace with the file (%s bytes, %s)?\n",
               shown(field(f, 1)).c_str(), field(f, 2).c_str(), field(f, 3).c_str(), field(f, 5).c_str(),
               field(f, 6).c_str());
  // Repeats until an answer is recognized. Case matters: "n" is no and "N" is none. End of input
  // keeps the entry.
  for (;;) {
    std::fprintf(stderr, "[y]es, [n]o, [A]ll, [N]one: ");
    std::string answer;
    if (!std::getline(std::cin, answer)) return TORVIK_ANSWER_KEEP;
    if (answer == "y" || answer == "yes") return TORVIK_ANSWER_REPLACE;
    if (answer == "A" || answer == "all") return TORVIK_ANSWER_REPLACE_ALL;
    if (answer == "n" || answer == "no") return TORVIK_ANSWER_KEEP;
    if (answer == "N" || answer == "none") return TORVIK_ANSWER_KEEP_ALL;
  }
}

// A spanned disk is full: the person at the terminal labels it and puts in
// the next one. Without a terminal nobody can, and the run is stopped.
int16_t ask_next_disk(const std::vector<std::string> &f) {
  clear_progress();
  const std::string disk = field(f, 1);
  if (!settings.ask) {
    std::fprintf(stderr, "torvik: disk %s is full and there is no terminal to ask for the next disk\n",
                 disk.c_str());
    return TORVIK_REPLY_ABORT;
  }
  std::fprintf(stderr, "Disk %s is full. Label it as disk %s, put in a new disk and press Enter (q to stop): ",
               disk.c_str(), disk.c_str());
  std::string answer;
  // End of input or "q" stops the run; any other line, even an empty one, goes on to the next
  // disk.
  if (!std::getline(std::cin, answer) || answer == "q" || answer == "quit") return TORVIK_REPLY_ABORT;
  return TORVIK_REPLY_CONTINUE;
}

int16_t on_message(int32_t, int32_t kind, const char *text) {
  auto f = split_fields(text);
  switch (kind) {
    case TORVIK_MSG_ARCHIVE_COMMENT:
      if (!settings.quiet) {
        clear_progress();
        std::string t = text;
        // The comment is everything after the second '|' of the raw text. split_fields would cut a
        // comment that itself contains '|'.
        auto second = t.find('|', t.find('|') + 1);
        std::printf("Comment: %s\n", second == std::string::npos ? "" : t.substr(second + 1).c_str());
      }
      return TORVIK_REPLY_CONTINUE;
    case TORVIK_MSG_ENTRY_PROGRESS:  // archive|name|size|read|percent|entries|finished before this one|...
      if (settings.progress && !settings.quiet)
        show_progress(field(f, 1), field(f, 4), std::atol(field(f, 6).c_str()) + 1, field(f, 5));
      return TORVIK_REPLY_CONTINUE;
    case TORVIK_MSG_ENTRY_DONE:  // archive|name|size|compressed|percent|entries|finished with this one|...
      if (settings.progress && !settings.quiet)
        show_progress(field(f, 1), "100", std::atol(field(f, 6).c_str()), field(f, 5));
      return TORVIK_REPLY_CONTINUE;
    case TORVIK_MSG_ENTRY_DELETED:
      if (!settings.quiet) {
        clear_progress();
        std::printf("deleted: %s\n", shown(field(f, 0)).c_str());
      }
      return TORVIK_REPLY_CONTINUE;
    case TORVIK_MSG_DISK_CHANGE:
      return ask_next_disk(f);
    case TORVIK_MSG_ENTRY_LISTED:
      show_listed(f);
      return TORVIK_REPLY_CONTINUE;
    case TORVIK_MSG_ERROR_REPORT:
    case TORVIK_MSG_WARNING_REPORT: {
      clear_progress();
      // Field 2 holds the numeric code, which is explained through the message table. Field 1 is
      // an optional detail, such as a path, shown after a colon.
      int code = std::atoi(field(f, 2).c_str());
      bool warning = kind == TORVIK_MSG_WARNING_REPORT;
      std::string detail = shown(field(f, 1));
      std::fprintf(stderr, "torvik: %s %d: %s%s%s\n", warning ? "warning" : "error", code,
                   message_table::explain_code(TORVIK_LIBRARY_COMPRESSION, warning, code).c_str(),
                   detail.empty() ? "" : ": ", detail.c_str());
      return TORVIK_REPLY_CONTINUE;
    }
    case TORVIK_MSG_OVERWRITE_PROMPT:
      return ask_overwrite(f);
    case TORVIK_MSG_ARCHIVE_REPLACED:
      clear_progress();
      return TORVIK_REPLY_CONTINUE;
    default:
      return TORVIK_REPLY_CONTINUE;
  }
}

}  // namespace

// The settings are copied before the callback is registered, so its first message already sees
// them.
void install_console(const ConsoleSettings &s) {
  settings = s;
  Torvik_InstallCallback(&on_message);
}

// Clears any progress line first. The totals line is printed only when at least one entry was
// listed.
void finish_listing() {
  clear_progress();
  if (listed > 0)
    std::printf("%10lu %10lu        %lu entries\n", listed_size, listed_compressed, listed);
}

}  // namespace torvik_cli

// What the untorvik command shows of a run: the callback that prints listed
// entries, a progress line on a terminal, finished entries, explained errors
// and warnings, and asks the overwrite question and for disks.
#pragma once

#include <cstdint>
#include <string>

namespace untorvik_cli {

struct ReporterSettings {
  bool listing = false;
  bool testing = false;
  bool quiet = false;
  bool show_comment = false;
  bool progress_line = false;  // stderr is a terminal
  bool can_ask = false;        // stdin and stderr are terminals
};

class ConsoleReporter {
 public:
  explicit ConsoleReporter(const ReporterSettings &settings) : settings_(settings) {}

  // The library's Ex callback; `user` is the reporter.
  static int16_t callback(int32_t library, int32_t kind, const char *text, intptr_t user);

  // Ends the listing with its totals (listing runs only).
  void finish();

 private:
  int16_t handle(int kind, const std::string &text);
  void clear_progress();
  int16_t ask_overwrite(const std::string &path);
  // A volume of a spanned set: asked for on a terminal, else the run stops.
  int16_t ask_for_disk(const std::string &number);

  ReporterSettings settings_;
  bool progress_shown_ = false;
  unsigned long listed_ = 0;
  unsigned long long listed_size_ = 0, listed_compressed_ = 0;
  int overwrite_all_ = -1;  // TORVIK_ANSWER_REPLACE_ALL or _KEEP_ALL once "all" or "none" was answered
};

}  // namespace untorvik_cli

// What the self-extractor shows of a decompression run: the listing and its
// totals, a line per file, progress on a terminal, errors and warnings with
// the message table's text, and the overwrite question.
#pragma once

#include <cstdint>
#include <string>

namespace torsfx32 {

struct ConsoleSettings {
  bool listing = false;      // print each listed entry
  bool testing = false;
  bool quiet = false;        // no line per file
  bool progress = false;     // standard error is a terminal
  bool can_ask = false;      // a person can answer at the terminal
  bool overwrite = false;    // replace existing files without asking
  std::string archive_name;  // the name the library was given
  std::string shown_name;    // how the archive is named to the user
};

class SfxConsole {
 public:
  explicit SfxConsole(const ConsoleSettings &settings) : settings_(settings) {}

  // The library's Ex callback; `user` is the console.
  static int16_t callback(int32_t library, int32_t kind, const char *text, intptr_t user);

  // Ends the progress line, and a listing with its totals.
  void finish();

  unsigned long entries() const { return entries_; }
  unsigned long long total_size() const { return total_size_; }
  const std::string &comment() const { return comment_; }

 private:
  int16_t handle(int kind, const std::string &text);
  void clear_progress();
  int16_t ask_overwrite(const std::string &path);
  std::string shown(const std::string &library_path) const;

  ConsoleSettings settings_;
  bool progress_shown_ = false;
  unsigned long entries_ = 0;
  unsigned long long total_size_ = 0, total_packed_ = 0;
  std::string comment_;
  int overwrite_all_ = -1;  // TORVIK_ANSWER_REPLACE_ALL or _KEEP_ALL once "all" or "none" was answered
};

// A library path shown the host's way: "\" as "/", the "C:" of the root left out.
std::string host_form(const std::string &library_path);

// The message table's text of a decompression error or warning code.
std::string explained(int code, bool warning);

// Asks a yes/no question at the terminal; true only for an answer beginning
// with "y" or "Y". No answer (end of input) is no.
bool ask_yes(const std::string &question);

}  // namespace torsfx32

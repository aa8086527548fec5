// The untorvik command: untorvik [-l|-t|-x] [options] ARCHIVE [PATTERN...].
// Sets the decompression library's options from the command line, runs it and
// turns its last error and warning into the exit status.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "console_reporter.h"
#include "platform/hidden_input.h"
#include "platform/terminal.h"
#include "untorvik32.h"

namespace {

// Puts "|" between the parts, e.g. {"*.txt","a?"} gives "*.txt|a?" and an empty vector gives "".
// The separator is added only once `out` holds something, so an empty first part drops out:
// {"","b"} gives "b".
std::string joined(const std::vector<std::string> &parts) {
  std::string out;
  for (const auto &p : parts) out += (out.empty() ? "" : "|") + p;
  return out;
}

// Exit status 3 when the run cannot be set up (no password, no archive name, a missing list file).
// Otherwise 2 after a library error and 1 after a warning only, else 0.
int run(const untorvik_cli::CommandLine &line) {
  using untorvik_cli::Job;
  // A password from standard input replaces one given on the command line.
  std::optional<std::string> password = line.password;
  if (line.password_stdin) {
    // Read before anything else: the overwrite prompts take later lines.
    password = platform::read_hidden_line("Password: ");
    if (!password) {
      std::fprintf(stderr, "untorvik: no password given\n");
      return 3;
    }
  }
  untorvik_cli::ReporterSettings settings;
  settings.listing = line.job == Job::list;
  settings.testing = line.job == Job::test;
  settings.quiet = line.quiet;
  settings.show_comment = line.show_comment;
  using platform::StandardStream;
  // The progress line needs only standard error, but asking also needs standard input. A run piped
  // from a file still shows progress on a terminal and never waits for an answer.
  settings.progress_line = platform::is_terminal(StandardStream::error);
  settings.can_ask = platform::is_terminal(StandardStream::input) && platform::is_terminal(StandardStream::error);
  untorvik_cli::ConsoleReporter reporter(settings);

  // The callback is installed after Untorvik_Initialise. The reporter's address travels as `user`
  // and comes back to ConsoleReporter::callback. It stays valid because `reporter` lives until run
  // returns, after Untorvik() has finished.
  Untorvik_Initialise();
  Untorvik_InstallCallbackEx(&untorvik_cli::ConsoleReporter::callback, reinterpret_cast<intptr_t>(&reporter));
  if (!Untorvik_ArchiveName(line.archive.c_str())) {
    std::fprintf(stderr, "untorvik: no archive name\n");
    return 3;
  }
  // Listing and testing are chosen by these two switches. With both false the run extracts.
  Untorvik_View(line.job == Job::list);
  Untorvik_Test(line.job == Job::test);
  // The library takes several patterns as one "|"-separated text.
  if (!line.patterns.empty()) Untorvik_Include(joined(line.patterns).c_str());
  if (!line.exclusions.empty()) Untorvik_Exclude(joined(line.exclusions).c_str());
  // List files are checked only when one was named. A name the library does not accept ends the
  // run before any archive work.
  if (!line.include_list.empty() && !Untorvik_IncludeListFile(line.include_list.c_str())) {
    std::fprintf(stderr, "untorvik: list file not found: %s\n", line.include_list.c_str());
    return 3;
  }
  if (!line.exclude_list.empty() && !Untorvik_ExcludeListFile(line.exclude_list.c_str())) {
    std::fprintf(stderr, "untorvik: list file not found: %s\n", line.exclude_list.c_str());
    return 3;
  }
  if (!line.destination.empty()) Untorvik_ExtractTo(line.destination.c_str());
  if (!line.printer.empty()) Untorvik_ToPrinter(line.printer.c_str());
  Untorvik_RestoreStructure(line.restore_structure);
  Untorvik_Freshen(line.freshen);
  Untorvik_Update(line.update);
  Untorvik_Overwrite(line.overwrite);
  // Without the option, the library's own attribute setting stays in force.
  if (line.restore_attributes) Untorvik_RestoreAttributes(*line.restore_attributes);
  // An empty password is a password too.
  if (password) Untorvik_Decrypt(password->c_str());

  // finish runs after the library returns so that listing totals follow every listed entry.
  Untorvik();
  reporter.finish();
  // An error outranks a warning, so a run with both exits with 2.
  if (Untorvik_GetLastError() != 0) return 2;
  if (Untorvik_GetLastWarning() != 0) return 1;
  return 0;
}

}  // namespace

// A command line that cannot be parsed prints the reason and the usage to standard error and exits
// with 3. --help prints the usage to standard output and exits with 0.
int main(int argc, char **argv) {
  std::string error;
  auto line = untorvik_cli::parse_command_line(argc, argv, error);
  if (!line) {
    std::fprintf(stderr, "untorvik: %s\n%s", error.c_str(), untorvik_cli::usage_text());
    return 3;
  }
  if (line->help) {
    std::fputs(untorvik_cli::usage_text(), stdout);
    return 0;
  }
  return run(*line);
}

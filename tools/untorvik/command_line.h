// The untorvik command line: what to do (list, test, extract), the options
// that map onto the library's setters, the archive and the patterns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "untorvik32.h"

namespace untorvik_cli {

enum class Job { list, test, extract };

struct CommandLine {
  Job job = Job::extract;
  std::string archive;
  std::vector<std::string> patterns;       // joined with "|" as the include text
  std::vector<std::string> exclusions;     // joined with "|" as the exclude text
  std::string destination;                 // -d
  std::string include_list, exclude_list;  // -i, -e
  std::string printer;                     // -p
  bool restore_structure = true;           // -r (the default), -j names only
  bool freshen = false, update = false;    // -f, -u
  int overwrite = TORVIK_OVERWRITE_ASK;    // -o always, -n never
  std::optional<int> restore_attributes;   // -A MASK
  bool show_comment = false;               // -c
  std::optional<std::string> password;     // -P, --password PW
  bool password_stdin = false;             // --password-stdin
  bool quiet = false;                      // -q
  bool help = false;
};

// Parses argv; nullopt with `error` set when the line is not understood.
std::optional<CommandLine> parse_command_line(int argc, char **argv, std::string &error);

// The --help text.
const char *usage_text();

}  // namespace untorvik_cli

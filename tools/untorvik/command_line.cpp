// Parsing of the untorvik command line into the options of one run.
#include "command_line.h"

#include <cstdlib>
#include <cstring>

namespace untorvik_cli {

// Returns a string literal; the caller owns nothing and must not free it.
const char *usage_text() {
  return "usage: untorvik [-l|-t|-x] [options] ARCHIVE [PATTERN...]\n"
         "\n"
         "  -l          list the entries\n"
         "  -t          test the entries (decode and check their CRC, write nothing)\n"
         "  -x          extract the entries (the default)\n"
         "\n"
         "  -d FOLDER   extract into FOLDER (default: the current folder)\n"
         "  -j          junk the stored folders: every file straight into the destination\n"
         "              folder\n"
         "  -r          restore the stored folders (the default)\n"
         "  -o          overwrite existing files without asking\n"
         "  -n          never overwrite existing files\n"
         "              (otherwise: ask on a terminal, keep the file elsewhere)\n"
         "  -f          freshen: replace an existing file only by a newer entry\n"
         "  -u          update: the same as -f\n"
         "  -X PATTERN  leave out entries matching PATTERN (may be repeated)\n"
         "  -i FILE     take include patterns from FILE, one per line (\";\" starts a comment)\n"
         "  -e FILE     take exclude patterns from FILE\n"
         "  -A MASK     restore these attribute bits: 1 read-only, 2 hidden, 4 system, 32 archive\n"
         "              (0..39, default 32)\n"
         "  -p NAME     send the extracted data to NAME (a printer device or a file)\n"
         "  -c          show the archive comment\n"
         "  -P PW, --password PW\n"
         "              decrypt encrypted entries with PW; other users can see command\n"
         "              lines, so prefer --password-stdin\n"
         "  --password-stdin\n"
         "              read the password from the first line of standard input\n"
         "  -q          no progress line and no per-entry lines\n"
         "  --help      this text\n"
         "\n"
         "PATTERN: \"*\", \"?\" and \"[a-z]\" wildcards, letter case ignored; default \"*.*\".\n"
         "Exit status: 0 all well, 1 warnings, 2 errors, 3 bad command line.\n";
}

// Arguments are read left to right: the first positional one is the archive, later ones are
// patterns. A later option overrides an earlier one for the job (-l, -t, -x), the overwrite mode
// (-o, -n), -r against -j and every single-valued option; only -X adds up. --help does not stop
// parsing, so an unknown option after it still fails.
std::optional<CommandLine> parse_command_line(int argc, char **argv, std::string &error) {
  CommandLine line;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as this option's value and advances `i` past it, so the loop does
    // not read it again; at the end of argv it sets `error` naming the option and what it needs.
    auto value = [&](const char *what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = arg + " needs " + what;
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    // A lone "-" and anything not starting with "-" is positional, and after "--" every argument
    // is, so names that begin with "-" can be given there.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      if (line.archive.empty()) {
        line.archive = arg;
      } else {
        line.patterns.push_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "-l") {
      line.job = Job::list;
    } else if (arg == "-t") {
      line.job = Job::test;
    } else if (arg == "-x") {
      line.job = Job::extract;
    } else if (arg == "-r") {
      line.restore_structure = true;
    } else if (arg == "-j") {
      line.restore_structure = false;
    } else if (arg == "-o") {
      line.overwrite = TORVIK_OVERWRITE_ALWAYS;
    } else if (arg == "-n") {
      line.overwrite = TORVIK_OVERWRITE_NEVER;
    } else if (arg == "-f") {
      line.freshen = true;
    } else if (arg == "-u") {
      line.update = true;
    } else if (arg == "-c") {
      line.show_comment = true;
    } else if (arg == "-q") {
      line.quiet = true;
    } else if (arg == "--password-stdin") {
      line.password_stdin = true;
    } else if (arg == "-P" || arg == "--password") {
      auto v = value("a password");
      if (!v) return std::nullopt;
      line.password = *v;
    } else if (arg == "-d" || arg == "-X" || arg == "-i" || arg == "-e" || arg == "-p" || arg == "-A") {
      auto v = value(arg == "-d" ? "a folder" : arg == "-A" ? "a mask" : arg == "-X" ? "a pattern" : "a name");
      if (!v) return std::nullopt;
      if (arg == "-d") line.destination = *v;
      if (arg == "-X") line.exclusions.push_back(*v);
      if (arg == "-i") line.include_list = *v;
      if (arg == "-e") line.exclude_list = *v;
      if (arg == "-p") line.printer = *v;
      if (arg == "-A") {
        char *end = nullptr;
        // Base 0 takes decimal, "0x" hexadecimal and leading-"0" octal, so "32", "0x20" and "040"
        // all give 32.
        long mask = std::strtol(v->c_str(), &end, 0);
        // The whole text must be a number from 0 to 39; a trailing character, a negative value or
        // an overflow that strtol turns into LONG_MAX is rejected.
        if (end == v->c_str() || *end != '\0' || mask < 0 || mask > 39) {
          error = "-A takes a mask from 0 to 39";
          return std::nullopt;
        }
        line.restore_attributes = static_cast<int>(mask);
      }
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  // Both password sources together are refused, whatever their order.
  if (line.password && line.password_stdin) {
    error = "give the password either with --password or with --password-stdin";
    return std::nullopt;
  }
  // With --help the archive may be missing; otherwise a line without one fails.
  if (!line.help && line.archive.empty()) {
    error = "no archive given";
    return std::nullopt;
  }
  return line;
}

}  // namespace untorvik_cli

// Parsing the self-extractor's options: long and short forms, a value either
// attached ("--dest=DIR") or as the next argument.
#include "sfx_options.h"

#include <vector>

namespace torsfx32 {

std::string sfx_usage_text(const std::string &program) {
  return "Usage: " + program +
         " [options]\n"
         "A self-extracting ZIP archive: it shows what it holds and where it will put\n"
         "it, asks, and extracts. Any ZIP reader can also read it as an archive.\n"
         "\n"
         "  -y, --yes          extract without asking\n"
         "  -d, --dest DIR     extract to DIR (default: the folder the archive names,\n"
         "                     below the current folder, or the current folder)\n"
         "  -l, --list         list the files and extract nothing\n"
         "  -t, --test         test the files and extract nothing\n"
         "  -o, --overwrite    replace existing files without asking\n"
         "      --run          run the program the archive names after extracting,\n"
         "                     without asking (it never runs without a terminal\n"
         "                     to ask at, unless this is given)\n"
         "  -q, --quiet        no line per file\n"
         "  -h, --help         this text\n"
         "\n"
         "Without a terminal nothing is asked: the files are extracted, existing\n"
         "files are kept, and a password is read from standard input.\n"
         "\n"
         "Exit status: 0 on success; otherwise the extraction's error code, or its\n"
         "warning code when there was no error (255: not extracted, as answered);\n"
         "1 when the command line is not understood; 127 when the program to run\n"
         "after extracting could not be started.\n";
}

// Arguments are read from argv[1] onward. A repeated option is harmless, and a later --dest
// replaces an earlier one.
std::optional<SfxOptions> parse_sfx_options(int argc, char **argv, std::string &error) {
  SfxOptions o;
  bool listed = false, tested = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool has_value = false;
    // Only "--" forms are split at "=". "-d=x" is taken whole and rejected as an unknown argument.
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
      }
    }
    if (name == "-y" || name == "--yes") {
      o.yes = true;
    } else if (name == "-l" || name == "--list") {
      listed = true;
    } else if (name == "-t" || name == "--test") {
      tested = true;
    } else if (name == "-o" || name == "--overwrite") {
      o.overwrite = true;
    } else if (name == "--run") {
      o.run = true;
    } else if (name == "-q" || name == "--quiet") {
      o.quiet = true;
    } else if (name == "-h" || name == "--help") {
      o.help = true;
    } else if (name == "-d" || name == "--dest") {
      // Without an attached value the next argument is the folder, taken as given even if it
      // starts with "-". "--dest=" gives an empty folder, which is rejected just below.
      if (!has_value) {
        if (i + 1 >= argc) {
          error = "option " + name + " needs a folder";
          return std::nullopt;
        }
        value = argv[++i];
      }
      if (value.empty()) {
        error = "option " + name + " needs a folder";
        return std::nullopt;
      }
      o.dest = value;
    } else {
      error = "unknown argument " + arg;
      return std::nullopt;
    }
    // The option has already been applied by this point, but the whole parse fails. "--yes=1" is
    // an error, while "--dest=DIR" passes.
    if (has_value && name != "--dest") {
      error = "option " + name + " takes no value";
      return std::nullopt;
    }
  }
  // --list and --test together are rejected. With neither, o.job keeps the SfxOptions default.
  if (listed && tested) {
    error = "--list and --test exclude each other";
    return std::nullopt;
  }
  if (listed) o.job = Job::list;
  if (tested) o.job = Job::test;
  return o;
}

}  // namespace torsfx32

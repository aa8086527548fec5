// Parsing the torvik command line: short and long options, values either
// attached ("--level=2") or as the next argument.
#include "torvik_command_line.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace torvik_cli {
namespace {

// The whole text must be a decimal number within [low, high]. Trailing characters ("2x") and empty
// text are refused. strtol itself still accepts leading blanks and a sign. Example: "3" with the
// range 0..2 gives nullopt.
std::optional<int> parse_number(const std::string &text, int low, int high) {
  if (text.empty()) return std::nullopt;
  char *end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return std::nullopt;
  return static_cast<int>(v);
}

// A volume size: bytes, or with a k or m suffix (1,024 and 1,048,576 bytes).
std::optional<uint32_t> parse_size(const std::string &text) {
  // A leading digit is required so that strtoull never sees a sign or a blank; it would wrap "-1"
  // to a huge value.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  char *end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // Whatever follows the digits must be empty or exactly one k or m, in either case. Example:
  // "1440k" is 1,440 × 1,024 = 1,474,560 bytes.
  std::string suffix = end;
  if (suffix == "k" || suffix == "K") v *= 1024;
  else if (suffix == "m" || suffix == "M") v *= 1024 * 1024;
  else if (!suffix.empty()) return std::nullopt;
  // Zero is refused, and so is anything above 0xFFFFFFFF, since volume sizes are 32-bit. For
  // example, "4096m" is 4,294,967,296 and is refused.
  if (v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

// Maps the command's words to the library's attribute filter values; "skip" is the library's
// exclude.
std::optional<int> parse_filter(const std::string &text) {
  if (text == "skip") return TORVIK_FILTER_EXCLUDE;
  if (text == "any") return TORVIK_FILTER_ANY;
  if (text == "only") return TORVIK_FILTER_ONLY;
  return std::nullopt;
}

}  // namespace

const char *usage_text() {
  return "Usage: torvik [options] ARCHIVE [FILE|PATTERN|FOLDER...]\n"
         "Creates or updates the ZIP archive ARCHIVE with the named files. A folder\n"
         "stands for everything below it. Patterns use * and ?; \"+\" and \"-\" as a\n"
         "pattern switch recursion on or off for the pattern that follows. Names are\n"
         "stored relative to the working folder; a folder outside it is stored under\n"
         "its own name.\n"
         "\n"
         "  -0 .. -3               compression level (0 store, 1 fast, 2 normal, 3 maximum)\n"
         "  -r, --recurse          descend into subfolders for every pattern\n"
         "  -i, --include-list F   read more patterns from F (one a line, ';' comments)\n"
         "  -x, --exclude PAT      leave out names matching PAT (repeatable)\n"
         "  -X, --exclude-list F   read exclude patterns from F\n"
         "  -d, --delete           delete the matching entries from the archive\n"
         "  -f, --freshen          replace only entries whose file is newer\n"
         "  -u, --update           add new files, replace entries whose file is newer\n"
         "  -m, --move             delete the source files after a successful run\n"
         "  -l, --list             list the archive's matching entries\n"
         "  -z, --comment TEXT     set the archive comment\n"
         "      --delete-comment   remove the archive comment\n"
         "  -s, --structure N      stored paths: 0 names only, 1 relative, 2 full (default)\n"
         "  -R, --relative-to DIR  with -s 1, store paths relative to DIR\n"
         "  -o, --overwrite MODE   existing entries: always replaced (default), ask, never\n"
         "      --newer DATE       only files from DATE (YYYY-MM-DD) on\n"
         "      --older DATE       only files before DATE\n"
         "      --hidden MODE      hidden files: any (default), skip, only\n"
         "      --system MODE      system files: any (default), skip, only\n"
         "      --read-only MODE   read-only files: any (default), skip, only\n"
         "      --archive-bit MODE files with the archive attribute: any (default), skip, only\n"
         "      --save-attributes MASK   attribute bits recorded (1 read-only, 2 hidden,\n"
         "                               4 system, 32 archive; default 1)\n"
         "      --clear-attributes MASK  attribute bits cleared on the files taken\n"
         "      --archive-date N   archive time: 0 keep, 1 now (default), 2 oldest, 3 newest entry\n"
         "      --store LIST       extensions stored uncompressed, e.g. \"|ZIP|JPG|\"\n"
         "  -D, --empty-dirs       add an entry for every folder scanned\n"
         "      --temp DIR         folder for the temporary archive\n"
         "      --sfx              build a self-extracting archive (default extension .EXE)\n"
         "      --sfx-folder DIR   with --sfx, the folder it extracts to by default\n"
         "      --sfx-structure    with --sfx, it restores the stored folders\n"
         "      --sfx-run CMD      with --sfx, the program it offers to run afterwards\n"
         "      --sfx-arguments T  with --sfx-run, that program's arguments\n"
         "      --sfx-password     with --sfx, it asks for the password\n"
         "      --span             write a new archive across disks of a removable drive\n"
         "                         (asks for the next disk on the terminal)\n"
         "      --span-images SIZE[,SIZE]  write a new archive as volumes 001/NAME,\n"
         "                         002/NAME, ... of at most SIZE bytes each (the second\n"
         "                         SIZE for the volumes after the first; k and m suffixes)\n"
         "  -P, --password PW      encrypt the entries added with PW (traditional ZIP\n"
         "                         encryption); other users can see command lines, so\n"
         "                         prefer --password-stdin\n"
         "      --password-stdin   read the password from the first line of standard input\n"
         "  -j, --threads N        compress with N threads, 1 to 64 (1: one at a time; the\n"
         "                         archive is the same for every N); default: the setting\n"
         "                         TORVIK_THREADS, else one per processor\n"
         "  -q, --quiet            no progress line\n"
         "  -h, --help             this text\n"
         "\n"
         "Exit status: 0 on success (warnings are printed), otherwise the library's\n"
         "error code (1 when it does not fit).\n";
}

// Reads argv in one pass, in which options and other arguments may be mixed. Afterwards it checks
// the options that depend on each other. The first non-option argument is the archive; the rest
// become patterns, and folders are expanded.
std::optional<CommandLine> parse_command_line(int argc, char **argv, std::string &error) {
  CommandLine c;
  std::vector<std::string> positional;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Arguments not starting with '-' (including "+"), a lone "-", and everything after "--" are
    // positional.
    if (options_done || arg.size() < 2 || arg[0] != '-' || arg == "+" ) {
      positional.push_back(arg);
      continue;
    }
    // After "--", names starting with '-' can be given as files.
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string name = arg, value;
    bool has_value = false;
    // Only long options take an attached "=value". A short option always takes the next argument,
    // so "-j4" is reported as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
      }
    }
    // Takes the option's value from "=value" if there was one, else from the next argument.
    // Advancing i stops that value from being read again as an argument. It fails with an error
    // when the option is the last argument.
    auto take = [&](std::string &out) -> bool {
      if (has_value) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + name + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    // "-0" to "-3" set the same field as --level.
    if (name.size() == 2 && name[0] == '-' && name[1] >= '0' && name[1] <= '3') {
      c.level = name[1] - '0';
    } else if (name == "-r" || name == "--recurse") {
      c.recurse = true;
    } else if (name == "-d" || name == "--delete") {
      c.delete_entries = true;
    } else if (name == "-f" || name == "--freshen") {
      c.freshen = true;
    } else if (name == "-u" || name == "--update") {
      c.update = true;
    } else if (name == "-m" || name == "--move") {
      c.move = true;
    } else if (name == "-l" || name == "--list") {
      c.view = true;
    } else if (name == "-D" || name == "--empty-dirs") {
      c.empty_directories = true;
    } else if (name == "-j" || name == "--threads") {
      if (!take(v)) return std::nullopt;
      // An empty optional converts to false, so one statement both stores the result and tests it.
      // The comma expression sets the error text and returns nullopt.
      if (!(c.threads = parse_number(v, 1, TORVIK_THREADS_MAX))) return error = "threads must be 1 to 64", std::nullopt;
    } else if (name == "-q" || name == "--quiet") {
      c.quiet = true;
    } else if (name == "-h" || name == "--help") {
      c.help = true;
    } else if (name == "--delete-comment") {
      c.delete_comment = true;
    } else if (name == "--level") {
      if (!take(v)) return std::nullopt;
      if (!(c.level = parse_number(v, TORVIK_LEVEL_STORE, TORVIK_LEVEL_MAXIMUM)))
        return error = "level must be 0 to 3", std::nullopt;
    } else if (name == "-i" || name == "--include-list") {
      if (!take(c.include_list)) return std::nullopt;
    } else if (name == "-x" || name == "--exclude") {
      if (!take(v)) return std::nullopt;
      // Each -x adds one exclusion, so the option can be repeated.
      c.exclusions.push_back(v);
    } else if (name == "-X" || name == "--exclude-list") {
      if (!take(c.exclude_list)) return std::nullopt;
    } else if (name == "-z" || name == "--comment") {
      if (!take(v)) return std::nullopt;
      c.comment = v;
    } else if (name == "-s" || name == "--structure") {
      if (!take(v)) return std::nullopt;
      if (!(c.structure = parse_number(v, 0, 2))) return error = "structure must be 0, 1 or 2", std::nullopt;
    } else if (name == "-R" || name == "--relative-to") {
      if (!take(c.relative_to)) return std::nullopt;
    } else if (name == "-o" || name == "--overwrite") {
      if (!take(v)) return std::nullopt;
      if (v == "ask") c.overwrite = TORVIK_OVERWRITE_ASK;
      else if (v == "always") c.overwrite = TORVIK_OVERWRITE_ALWAYS;
      else if (v == "never") c.overwrite = TORVIK_OVERWRITE_NEVER;
      else return error = "overwrite must be ask, always or never", std::nullopt;
    } else if (name == "--newer" || name == "--older") {
      // Dates are stored as typed; their YYYY-MM-DD form is not checked here.
      if (!take(v)) return std::nullopt;
      (name == "--newer" ? c.newer : c.older) = v;
    } else if (name == "--hidden" || name == "--system" || name == "--read-only" || name == "--archive-bit") {
      if (!take(v)) return std::nullopt;
      auto f = parse_filter(v);
      if (!f) return error = name + " must be skip, any or only", std::nullopt;
      if (name == "--hidden") c.hidden = f;
      else if (name == "--system") c.system = f;
      else if (name == "--read-only") c.read_only = f;
      else c.archive_bit = f;
    } else if (name == "--save-attributes" || name == "--clear-attributes") {
      if (!take(v)) return std::nullopt;
      // 39 is 1 + 2 + 4 + 32, every attribute bit listed in the help. Only the range is checked
      // here.
      auto m = parse_number(v, 0, 39);
      if (!m) return error = name + " must be a mask of 0 to 39", std::nullopt;
      (name == "--save-attributes" ? c.save_attributes : c.clear_attributes) = m;
    } else if (name == "--archive-date") {
      if (!take(v)) return std::nullopt;
      if (!(c.archive_date = parse_number(v, TORVIK_ARCHIVE_DATE_KEEP, TORVIK_ARCHIVE_DATE_NEWEST)))
        return error = "archive date must be 0 to 3", std::nullopt;
    } else if (name == "--store") {
      if (!take(v)) return std::nullopt;
      c.store = v;
    } else if (name == "--temp") {
      if (!take(c.temp_directory)) return std::nullopt;
    } else if (name == "--sfx") {
      c.sfx = true;
    } else if (name == "--sfx-structure") {
      c.sfx_structure = true;
    } else if (name == "--sfx-password") {
      c.sfx_password = true;
    } else if (name == "--sfx-folder" || name == "--sfx-run" || name == "--sfx-arguments") {
      if (!take(v)) return std::nullopt;
      (name == "--sfx-folder" ? c.sfx_folder : name == "--sfx-run" ? c.sfx_run : c.sfx_arguments) = v;
    } else if (name == "--span") {
      c.span = true;
    } else if (name == "--span-images") {
      if (!take(v)) return std::nullopt;
      // Without a comma, substr(0, npos) is the whole text and both sizes are equal. "1m,720k"
      // gives 1,048,576 for the first volume and 737,280 for the later ones.
      auto comma = v.find(',');
      auto first = parse_size(v.substr(0, comma));
      auto other = comma == std::string::npos ? first : parse_size(v.substr(comma + 1));
      if (!first || !other) return error = "span image sizes must be SIZE or SIZE,SIZE (bytes, k or m)", std::nullopt;
      c.span_images = std::make_pair(*first, *other);
    } else if (name == "-P" || name == "--password") {
      if (!take(v)) return std::nullopt;
      c.password = v;
    } else if (name == "--password-stdin") {
      c.password_stdin = true;
    } else {
      // "-" alone or "-old" style pieces are recursion markers, not options.
      if (arg == "-") {
        positional.push_back(arg);
        continue;
      }
      // Any other argument starting with '-' stops the parse, so a typing error is reported rather
      // than taken as a file name.
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  // Help skips every check below, so "torvik -h" works without an archive.
  if (c.help) return c;
  // The self-extractor settings are only meaningful for an --sfx build, so giving them alone is an
  // error rather than being silently ignored.
  if (!c.sfx && (c.sfx_folder || c.sfx_run || c.sfx_arguments || c.sfx_structure || c.sfx_password)) {
    error = "the --sfx-... options need --sfx";
    return std::nullopt;
  }
  if (c.sfx_arguments && !c.sfx_run) {
    error = "--sfx-arguments needs --sfx-run";
    return std::nullopt;
  }
  // Both sources at once are refused, so there is no question of which password wins.
  if (c.password && c.password_stdin) {
    error = "give the password either with --password or with --password-stdin";
    return std::nullopt;
  }
  if (positional.empty()) {
    error = "no archive named";
    return std::nullopt;
  }
  c.archive = positional[0];
  namespace fs = std::filesystem;
  for (std::size_t k = 1; k < positional.size(); ++k) {
    const std::string &p = positional[k];
    std::error_code ec;
    // "+" and "-" stay recursion markers even if a folder with that name exists. The error_code
    // overload turns a missing path into false, so the argument stays a pattern.
    if (p != "+" && p != "-" && fs::is_directory(p, ec)) {
      // A folder stands for everything below it.
      std::string folder = p;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      c.patterns.push_back("+");
      c.folders.emplace_back(p, c.patterns.size());
      c.patterns.push_back(folder + "/*.*");
    } else {
      c.patterns.push_back(p);
    }
  }
  return c;
}

}  // namespace torvik_cli

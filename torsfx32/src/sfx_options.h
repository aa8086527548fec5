// The self-extractor's command line: what to do with the archive it carries
// and how much to ask, for people at a terminal and for scripts.
#pragma once

#include <optional>
#include <string>

namespace torsfx32 {

enum class Job { extract, list, test };

struct SfxOptions {
  Job job = Job::extract;
  bool yes = false;        // --yes: extract without asking
  std::string dest;        // --dest DIR: extract to DIR instead
  bool run = false;        // --run: run the archive's program without asking
  bool overwrite = false;  // --overwrite: replace existing files without asking
  bool quiet = false;      // --quiet: no line per file
  bool help = false;
};

// Parses argv; nullopt with `error` set when the line is not understood.
std::optional<SfxOptions> parse_sfx_options(int argc, char **argv, std::string &error);

// The --help text, naming the program as `program`.
std::string sfx_usage_text(const std::string &program);

}  // namespace torsfx32

// The self-extractor's pure decisions: confining the archive's folder below
// the one the user chose, and splitting the program call without a shell.
#include "sfx_plan.h"

namespace torsfx32 {

// Example: base "/home/u/" and archive folder "C:\..\tools/bin" give "/home/u/tools/bin", because
// "C:" and ".." are dropped.
std::string confined_folder(const std::string &base, const std::string &archive_folder) {
  std::string out = base;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  std::size_t start = 0;
  bool first = true;
  // The test uses <= so that the text after the last separator, or the whole text when there is
  // none, is still visited.
  while (start <= archive_folder.size()) {
    std::size_t end = archive_folder.find_first_of("/\\", start);
    if (end == std::string::npos) end = archive_folder.size();
    std::string part = archive_folder.substr(start, end - start);
    // Only the first part can count as a drive, so "x/C:" keeps its "C:".
    bool drive = first && part.size() == 2 && part[1] == ':';
    first = false;
    start = end + 1;
    if (part.empty() || part == "." || part == ".." || drive) continue;
    if (out.back() != '/') out += '/';
    out += part;
  }
  return out;
}

std::vector<std::string> split_arguments(const std::string &text) {
  std::vector<std::string> out;
  std::string current;
  bool in_argument = false, quoted = false;
  for (char c : text) {
    // The quotes themselves are dropped, but they mark an argument, so `""` gives an empty
    // argument and `a "b c"d` gives "a" and "b cd".
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_argument) out.push_back(current);
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  if (in_argument) out.push_back(current);
  return out;
}

std::optional<ProgramCall> program_call(const std::string &auto_execute) {
  std::size_t tab = auto_execute.find('\t');
  ProgramCall call;
  // With no tab, substr(0, npos) takes the whole text as the program.
  call.program = auto_execute.substr(0, tab);
  // Blanks around the command are not part of a file name anyone typed.
  std::size_t first = call.program.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  call.program = call.program.substr(first, call.program.find_last_not_of(' ') - first + 1);
  if (tab != std::string::npos) call.arguments = split_arguments(auto_execute.substr(tab + 1));
  return call;
}

std::string shown_call(const ProgramCall &call) {
  std::string out;
  auto add = [&out](const std::string &part) {
    if (!out.empty()) out += ' ';
    // An empty part is quoted as "" so that it still shows in the text.
    bool quoted = part.empty() || part.find_first_of(" \t") != std::string::npos;
    if (quoted) out += '"';
    out += part;
    if (quoted) out += '"';
  };
  add(call.program);
  for (const auto &a : call.arguments) add(a);
  return out;
}

int exit_status(int16_t last_error, int16_t last_warning) {
  int code = last_error != 0 ? last_error : last_warning;
  if (code == 0) return 0;
  // An error or warning code of 256 or more, or below zero, becomes 1; for example, error 0 with
  // warning 2 gives 2.
  return code > 0 && code < 256 ? code : 1;
}

}  // namespace torsfx32

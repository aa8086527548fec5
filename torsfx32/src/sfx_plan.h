// What the self-extractor decides from its settings block and its options,
// without touching the system: the folder it extracts to, the program it may
// run afterwards, split into arguments, and its exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torsfx32 {

// The extraction folder for the archive's extract-to directory, always below
// `base` (an absolute host path): a drive, a root, "." and ".." are dropped
// from the archive's text, and "\" counts as a separator. `base` itself when
// nothing is left.
std::string confined_folder(const std::string &base, const std::string &archive_folder);

// The program of the auto-execute text ("command TAB arguments"): the command
// as one program name, the arguments split at blanks, where double quotes
// keep blanks in an argument. nullopt when there is no command.
struct ProgramCall {
  std::string program;
  std::vector<std::string> arguments;
};
std::optional<ProgramCall> program_call(const std::string &auto_execute);

// Splits at spaces and tabs; a double-quoted part keeps its blanks ("" is an
// empty argument). No other character is special: nothing is expanded.
std::vector<std::string> split_arguments(const std::string &text);

// The call as a person reads it: each part quoted when it holds a blank.
std::string shown_call(const ProgramCall &call);

// The exit status of an extraction: its error code, else its warning code,
// else 0 (codes that do not fit a status become 1).
int exit_status(int16_t last_error, int16_t last_warning);

}  // namespace torsfx32

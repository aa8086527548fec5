// The services of the host system the self-extractor needs beyond the
// decompression library and the platform layer: its own file's tail, whether
// a person can be asked, lines of input, a name the library accepts for the
// archive, and starting the archive's program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sfx_plan.h"

namespace torsfx32 {

// The last `count` bytes of a file (fewer when it is shorter); nullopt when
// it cannot be read.
std::optional<std::vector<unsigned char>> read_file_tail(const std::string &path, std::size_t count);

// True when standard input and standard error are both terminals, so that a
// person can be asked.
bool at_terminal();

// One line from standard input without its line end; nullopt at the end of
// the input.
std::optional<std::string> read_line();

// Overwrites a text's bytes before it is released.
void forget(std::string &secret);

// The folder the program was started in, absolute.
std::string current_folder();

// `path` made absolute against the current folder (not resolved further).
std::string absolute_path(const std::string &path);

// The decompression library adds ".ZIP" to an archive name whose last part has
// no ".", so a self-extractor renamed to such a name is reached through a
// symbolic link with an extension in a private temporary folder, removed
// again by the destructor.
class ArchiveName {
 public:
  explicit ArchiveName(const std::string &file);
  ~ArchiveName();
  ArchiveName(const ArchiveName &) = delete;
  ArchiveName &operator=(const ArchiveName &) = delete;

  // The name to give the library; empty when no usable name could be made.
  const std::string &name() const { return name_; }

 private:
  std::string name_;
  std::string link_folder_;
};

// Runs `call` in `folder` as a program with its arguments and waits for it.
// A relative program name that names a file in `folder` means that file (it
// is given execute permission where it can be read, as ZIP entries carry
// none); any other name without "/" is looked for on the search path. The exit status of the program;
// -1 with `failure` set when it could not be started.
int run_program(const std::string &folder, const ProgramCall &call, std::string &failure);

}  // namespace torsfx32

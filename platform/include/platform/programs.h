// Programs: the file of the one running, and starting another one without a
// shell, so that nothing in its name or arguments is interpreted.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The host path of the running program's own file, as the system knows it
// (not argv[0], which the caller chose); nullopt when the system does not
// say or the file no longer exists.
std::optional<std::string> own_program_file();

// Runs `argv[0]` with the arguments `argv[1..]` in the host folder `folder`
// and waits for it. A program name with "/" is that file, relative to
// `folder` unless absolute; a name without one is looked for on the search
// path (PATH). Standard streams and environment are the caller's. The
// program's exit status, 128 + the number of the signal that ended it; -1
// with `failure` set to the system's reason when it could not be started
// (no such folder or program, no permission to run it, or `argv` empty).
int run_program(const std::string &folder, const std::vector<std::string> &argv, std::string &failure);

}  // namespace platform

// Files named by host paths, for the programs that work in the host's own
// names (the self-extractor, the application's list file) rather than in the
// libraries' drive-letter paths. Small on purpose: the self-extractor links
// them into every stub it makes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

// True when the path names a regular file (following symbolic links).
bool is_host_regular_file(const std::string &path);

// The last `count` bytes of a regular file (all of it when it is shorter);
// nullopt when it is no regular file or cannot be read completely.
std::optional<std::vector<unsigned char>> read_host_file_tail(const std::string &path, std::size_t count);

// Makes `link` a symbolic link to `target`; false when it cannot be made.
bool create_host_symlink(const std::string &target, const std::string &link);

// Removes a file, a symbolic link (never what it points to) or an empty
// folder. True when nothing is left under the path, also when nothing was
// there.
bool remove_host_path(const std::string &path);

// The working folder, absolute; nullopt when the system cannot tell (it was
// removed, or its path is too long).
std::optional<std::string> host_working_folder();

// Lets a regular file be run as a program by whoever may read it: execute
// permission is added wherever read permission is given. not_found,
// invalid_argument for anything but a regular file, access_denied.
Status make_host_file_executable(const std::string &path);

}  // namespace platform

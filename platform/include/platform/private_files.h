// Private files and folders: made new under a name nobody can predict and
// usable by their owner only, so that another user can neither plant one in
// their place nor read what they hold. Host paths, not library paths: these
// serve the commands and the application, not the libraries' runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Folders for temporary things as host paths, most preferred first: TMPDIR
// when set and not empty, then the system's usual places (/tmp, /var/tmp,
// /dev/shm on POSIX). Whether each exists is not checked.
std::vector<std::string> host_temp_folders();

// The first of host_temp_folders().
std::string host_temp_folder();

// Creates the folder `<parent>/<prefix>XXXXXX` (six characters chosen by the
// system) for its owner only; its host path, or nullopt when it cannot be
// made.
std::optional<std::string> create_private_folder(const std::string &parent, std::string_view prefix);

// Creates the file `<parent>/<prefix>XXXXXX<suffix>` for its owner only, with
// exclusive creation, and writes `contents` into it; its host path, or
// nullopt when it cannot be made or written completely (nothing is left
// behind then).
std::optional<std::string> create_private_file(const std::string &parent, std::string_view prefix,
                                               std::string_view suffix, std::string_view contents);

}  // namespace platform

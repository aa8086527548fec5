// Archive names for spanned runs: the library spans only archives named with
// a drive letter, so a host path is given the letter of the drive (from
// TORVIK_DRIVES) whose folder holds it.
#pragma once

#include <string>

namespace torvik_cli {

// `name` in the libraries' drive-letter form: unchanged when it already has a
// letter; a host path becomes "L:\rest" for the drive whose folder is the
// longest prefix of its absolute form (C: is "/" unless TORVIK_DRIVES says
// otherwise); unchanged when no drive holds it.
std::string drive_letter_path(const std::string &name);

}  // namespace torvik_cli

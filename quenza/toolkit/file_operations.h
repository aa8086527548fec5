// Copying and deleting whole files for the toolkits, with the results the
// archive file commands expect.
#pragma once

#include <string>

namespace quenza {

// Copies `from` to `to`, replacing `to`; false when it failed.
bool copy_replacing(const std::string &from, const std::string &to);

// Deletes `path`; true when no file is there afterwards.
bool delete_if_present(const std::string &path);

}  // namespace quenza

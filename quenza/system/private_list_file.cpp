// The private list file: the platform makes it under a fresh name with
// exclusive creation and owner-only permissions, so no other user can plant
// or read the list.
#include "system/private_list_file.h"

#include "platform/host_files.h"
#include "platform/private_files.h"

namespace quenza {

PrivateListFile::~PrivateListFile() { remove(); }

bool PrivateListFile::create(const std::vector<std::string> &lines) {
  remove();
  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  auto made = platform::create_private_file(platform::host_temp_folder(), "quenza-", ".lst", text);
  if (!made) return false;
  path_ = *made;
  return true;
}

bool PrivateListFile::remove() {
  if (path_.empty()) return true;
  // A file already gone counts as removed.
  bool removed = platform::remove_host_path(path_);
  path_.clear();
  return removed;
}

}  // namespace quenza

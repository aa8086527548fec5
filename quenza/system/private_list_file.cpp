// The private list file on POSIX: mkstemp gives a fresh name opened with
// O_EXCL and mode 0600, so no other user can plant or read the list.
#include "system/private_list_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quenza {

PrivateListFile::~PrivateListFile() { remove(); }

bool PrivateListFile::create(const std::vector<std::string> &lines) {
  remove();
  const char *folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quenza-XXXXXX.lst";
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) return false;
  path_ = name;

  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  size_t written = 0;
  while (written < text.size()) {
    ssize_t count = ::write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<size_t>(count);
  }
  bool closed = ::close(fd) == 0;
  if (written != text.size() || !closed) {
    remove();
    return false;
  }
  return true;
}

bool PrivateListFile::remove() {
  if (path_.empty()) return true;
  bool removed = ::unlink(path_.c_str()) == 0 || errno == ENOENT;
  path_.clear();
  return removed;
}

}  // namespace quenza

// Private files and folders on POSIX: mkdtemp and mkstemps, which create with
// modes 0700 and 0600 under names that exclusive creation keeps unique.
#include "platform/private_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

// Puts TMPDIR first when it is set and non-empty, then three fixed folders whose existence is not
// checked, so the list always holds at least three entries and front() in host_temp_folder always
// has an element.
std::vector<std::string> host_temp_folders() {
  std::vector<std::string> folders;
  if (const char *variable = std::getenv("TMPDIR"); variable && *variable) folders.push_back(variable);
  for (const char *place : {"/tmp", "/var/tmp", "/dev/shm"}) folders.push_back(place);
  return folders;
}

std::string host_temp_folder() { return host_temp_folders().front(); }

std::optional<std::string> create_private_folder(const std::string &parent, std::string_view prefix) {
  // mkdtemp overwrites the six trailing X characters in place through data(), so on success
  // pattern itself is the new folder's name; for example, "/tmp" and "run" give "/tmp/runXXXXXX"
  // before the call.
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return pattern;
}

std::optional<std::string> create_private_file(const std::string &parent, std::string_view prefix,
                                               std::string_view suffix, std::string_view contents) {
  std::string name = parent + "/" + std::string(prefix) + "XXXXXX" + std::string(suffix);
  // The suffix length tells mkstemps that the X characters sit just before the suffix; a suffix
  // ".txt" passes 4.
  int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return std::nullopt;
  std::size_t written = 0;
  while (written < contents.size()) {
    ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
    // An interrupted write is retried; a zero count or any other error ends the loop with written
    // short.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  bool closed = ::close(fd) == 0;
  // A short write or failed close deletes the new file, so no partial file is left under a
  // returned name.
  if (written != contents.size() || !closed) {
    ::unlink(name.c_str());
    return std::nullopt;
  }
  return name;
}

}  // namespace platform

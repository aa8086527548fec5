// Host-path files on POSIX: stat, pread, symlink, unlink and rmdir, getcwd,
// chmod.
#include "platform/host_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

// Follows symbolic links, so a link to a regular file counts as one; a failed stat gives false.
bool is_host_regular_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads the last `count` bytes of a regular file, or all of it when shorter; e.g. a 10-byte file
// with count 4 yields the bytes at offsets 6 to 9. The result is nullopt when the file cannot be
// opened, is not regular, or a read fails or comes up short.
std::optional<std::vector<unsigned char>> read_host_file_tail(const std::string &path, std::size_t count) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::optional<std::vector<unsigned char>> out;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    auto size = static_cast<std::size_t>(info.st_size);
    std::size_t n = size < count ? size : count;
    std::vector<unsigned char> bytes(n);
    std::size_t done = 0;
    while (done < n) {
      // pread reads at an explicit offset and leaves the descriptor's position alone; a zero
      // return, as when the file shrank, stops the loop and `done` stays below n, so nothing is
      // returned.
      ssize_t got = pread(fd, bytes.data() + done, n - done, static_cast<off_t>(size - n + done));
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    if (done == n) out = std::move(bytes);
  }
  close(fd);
  return out;
}

bool create_host_symlink(const std::string &target, const std::string &link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool remove_host_path(const std::string &path) {
  // A path that is already gone counts as removed.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  // Linux says EISDIR for a folder, POSIX allows EPERM.
  return rmdir(path.c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> host_working_folder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

Status make_host_file_executable(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return status_from_os_error(errno);
  if (!S_ISREG(info.st_mode)) return Status::invalid_argument;
  // Only the permission bits are kept, so chmod never receives file-type bits.
  mode_t mode = info.st_mode & 07777;
  // Execute is granted only to the classes that may read; e.g. mode 0640 becomes 0750.
  if (mode & S_IRUSR) mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  // chmod is skipped when no bit changes.
  if (mode != (info.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return status_from_os_error(errno);
  return Status::ok;
}

}  // namespace platform

// Whole-file and directory services on library paths: status, existence,
// delete, rename (atomic, cross-device reported), copy, directories.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host_attributes.h"
#include "host_identity.h"
#include "operation_gate.h"
#include "platform/file_stream.h"
#include "platform/file_times.h"
#include "platform/host_files.h"
#include "platform/paths.h"
#include "host_names.h"

namespace platform {

namespace {

// Reads errno, so it must be called straight after the failing system call.
Status os_status() { return status_from_os_error(errno); }

// The host path with a trailing '/' removed (so "C:\dir\" names the directory).
std::optional<std::string> host_of(std::string_view path) {
  auto host = to_host_path(path);
  // A trailing '/' is dropped so that stat, rmdir and rename name the directory itself; a lone "/"
  // is kept because size() > 1 fails.
  if (host && host->size() > 1 && host->back() == '/') host->pop_back();
  return host;
}

// Creates the host folder `host` and whatever of its parents is missing. The
// folder itself is tried first: inside an existing tree that is one call.
Status make_host_directories(const std::string &host) {
  // The function recurses on the part before the last '/'. For example, "/a/b/c" where only "/a"
  // exists: mkdir of c fails with ENOENT, so it recurses to "/a/b". That mkdir also fails with
  // ENOENT, so it recurses to "/a", which fails with EEXIST and is a directory. Then "/a/b" is
  // made, and then "/a/b/c".
  if (mkdir(host.c_str(), 0777) == 0) {
    host_names::note_created(host);
    return Status::ok;
  }
  struct stat info;
  if (errno == EEXIST) {
    if (stat(host.c_str(), &info) != 0) return os_status();
    // An existing non-directory under the name gives not_directory rather than ok.
    return S_ISDIR(info.st_mode) ? Status::ok : Status::not_directory;
  }
  if (errno != ENOENT) return os_status();
  std::size_t slash = host.rfind('/');
  // With no '/' before the name, or only the root one, there is no parent left to create.
  if (slash == std::string::npos || slash == 0) return Status::not_found;
  Status parent = make_host_directories(host.substr(0, slash));
  if (!succeeded(parent)) return parent;
  if (mkdir(host.c_str(), 0777) == 0) {
    host_names::note_created(host);
    return Status::ok;
  }
  if (errno != EEXIST) return os_status();
  // Made meanwhile by someone else.
  if (stat(host.c_str(), &info) != 0) return os_status();
  return S_ISDIR(info.st_mode) ? Status::ok : Status::not_directory;
}

}  // namespace

// stat follows symbolic links, so a link reports its target; directories always report size 0.
Status file_status(std::string_view path, FileStatus &status) {
  auto host = host_of(path);
  if (!host) return Status::not_found;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return os_status();
  status.is_directory = S_ISDIR(info.st_mode);
  status.size = status.is_directory ? 0 : static_cast<uint64_t>(info.st_size);
  status.modification_time = static_cast<int64_t>(info.st_mtim.tv_sec);
  status.modification_nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  status.device = static_cast<uint64_t>(info.st_dev);
  status.attributes = host_attributes::of(*host, info);
  status.dos_date_time = to_dos_date_time(status.modification_time, status.modification_nanoseconds);
  return Status::ok;
}

Status file_identity(std::string_view path, FileIdentity &identity) {
  auto host = host_of(path);
  if (!host) return Status::not_found;
  return host_file_identity(*host, identity);
}

Status host_file_identity(const std::string &host_path, FileIdentity &identity) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0) return os_status();
  identity = identity_from(info);
  return Status::ok;
}

// Any stat failure, including denied permission, counts as not existing.
bool file_exists(std::string_view path) {
  auto host = host_of(path);
  struct stat info;
  return host && stat(host->c_str(), &info) == 0;
}

bool is_directory(std::string_view path) {
  auto host = host_of(path);
  struct stat info;
  return host && stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status delete_file(std::string_view path) {
  if (Status injected = operation_gate::check(Operation::delete_file); !succeeded(injected)) return injected;
  auto host = host_of(path);
  if (!host) return Status::not_found;
  struct stat info;
  // lstat judges the entry itself, so a link to a directory is unlinked as a link. The read-only
  // check below follows the link, and it is skipped when the link is dangling.
  if (lstat(host->c_str(), &info) != 0) return os_status();
  if (S_ISDIR(info.st_mode)) return Status::is_directory;
  struct stat target;
  if (stat(host->c_str(), &target) == 0 && host_attributes::is_read_only_file(target)) {
    return Status::access_denied;
  }
  if (unlink(host->c_str()) != 0) return os_status();
  host_names::note_removed(*host);
  return Status::ok;
}

Status rename_file(std::string_view from, std::string_view to) {
  if (Status injected = operation_gate::check(Operation::rename); !succeeded(injected)) return injected;
  auto source = host_of(from);
  auto target = host_of(to);
  if (!source || !target) return Status::not_found;
  struct stat existing;
  // Only the target is checked for read-only; rename then replaces an existing target in one step,
  // and any failure, such as a move across file systems, comes from errno.
  if (stat(target->c_str(), &existing) == 0 && host_attributes::is_read_only_file(existing)) {
    return Status::access_denied;
  }
  if (rename(source->c_str(), target->c_str()) != 0) return os_status();
  host_names::note_removed(*source);
  host_names::note_created(*target);
  return Status::ok;
}

Status copy_permissions(std::string_view from, std::string_view to) {
  auto source = host_of(from);
  auto target = host_of(to);
  if (!source || !target) return Status::not_found;
  struct stat info;
  if (stat(source->c_str(), &info) != 0) return os_status();
  // All permission bits, including setuid, setgid and sticky (07777), are copied; ownership and
  // the stored extended attribute are not.
  if (chmod(target->c_str(), info.st_mode & 07777) != 0) return os_status();
  return Status::ok;
}

Status copy_file(std::string_view from, std::string_view to) {
  if (Status injected = operation_gate::check(Operation::copy); !succeeded(injected)) return injected;
  File input;
  Status status = input.open(from, OpenMode::read);
  if (!succeeded(status)) return status;
  // Opening the target for writing empties it, so a copy onto itself would
  // lose the file.
  auto target_host = host_of(to);
  struct stat source_info, target_info;
  // Device and inode catch the same file reached by two different paths or links; if either stat
  // fails the check is skipped.
  if (target_host && stat(input.host_path().c_str(), &source_info) == 0 &&
      stat(target_host->c_str(), &target_info) == 0 && source_info.st_dev == target_info.st_dev &&
      source_info.st_ino == target_info.st_ino) {
    return Status::invalid_argument;
  }
  File output;
  status = output.open(to, OpenMode::write);
  if (!succeeded(status)) return status;
  // Data moves in 64 KiB chunks through File::write, so the simulated full-disk faults apply to
  // copies.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::size_t count = input.read(buffer.data(), buffer.size());
    if (count == 0) {
      // A zero count means either end of file or a read error; failed() tells them apart.
      if (input.failed()) status = Status::io_error;
      break;
    }
    status = output.write(buffer.data(), count);
    if (!succeeded(status)) break;
  }
  // The path is saved now because close clears host_path_.
  std::string target = output.host_path();
  Status closed = output.close();
  // The first error wins: a close failure is reported only when the copy itself succeeded.
  if (succeeded(status)) status = closed;
  if (!succeeded(status)) {
    // A partly written target is removed, so a failed copy leaves no truncated file behind.
    unlink(target.c_str());
    host_names::note_removed(target);
    return status;
  }
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  // The source's modification time is given to both the access and modification times of the copy;
  // a failure of utimensat is ignored and the copy still succeeds.
  if (succeeded(get_modification_time(from, seconds, nanoseconds))) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
    utimensat(AT_FDCWD, target.c_str(), times, 0);
  }
  return Status::ok;
}

Status create_directory(std::string_view path) {
  if (Status injected = operation_gate::check(Operation::create_directory); !succeeded(injected)) return injected;
  auto host = host_of(path);
  if (!host) return Status::not_found;
  // Only one level is made, and an existing name fails with the error from errno;
  // create_directories accepts an existing directory.
  if (mkdir(host->c_str(), 0777) != 0) return os_status();
  host_names::note_created(*host);
  return Status::ok;
}

Status create_directories(std::string_view path) {
  if (Status injected = operation_gate::check(Operation::create_directory); !succeeded(injected)) return injected;
  auto host = host_of(path);
  if (!host) return Status::not_found;
  return make_host_directories(*host);
}

Status remove_directory(std::string_view path) {
  if (Status injected = operation_gate::check(Operation::remove_directory); !succeeded(injected)) return injected;
  auto host = host_of(path);
  if (!host) return Status::not_found;
  if (rmdir(host->c_str()) != 0) {
    // EEXIST becomes not_empty; other errors, including ENOTEMPTY, go through
    // status_from_os_error.
    return errno == EEXIST ? Status::not_empty : os_status();
  }
  host_names::note_removed(*host);
  return Status::ok;
}

bool is_executable(std::string_view path) {
  auto host = host_of(path);
  struct stat info;
  // Only regular files count, and any one of the owner, group or other execute bits is enough.
  return host && stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

Status make_executable(std::string_view path) {
  auto host = host_of(path);
  if (!host) return Status::not_found;
  return make_host_file_executable(*host);
}

}  // namespace platform

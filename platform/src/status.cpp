// The one place where operating-system error numbers become platform status
// values, and the short texts of those values.
#include "platform/status.h"

#include <cerrno>

namespace platform {

// Every enumerator returns a fixed literal; the final return only covers a value outside the
// listed ones.
const char *status_text(Status s) {
  switch (s) {
    case Status::ok: return "ok";
    case Status::not_found: return "not found";
    case Status::already_exists: return "already exists";
    case Status::access_denied: return "access denied";
    case Status::disk_full: return "disk full";
    case Status::cross_device: return "cross-device move";
    case Status::not_directory: return "not a directory";
    case Status::is_directory: return "is a directory";
    case Status::not_empty: return "directory not empty";
    case Status::invalid_argument: return "invalid argument";
    case Status::not_supported: return "not supported";
    case Status::not_open: return "not open";
    case Status::io_error: return "input/output error";
  }
  return "unknown status";
}

Status status_from_os_error(int os_error) {
  switch (os_error) {
    // Zero means no error.
    case 0: return Status::ok;
    case ENOENT: return Status::not_found;
    case EEXIST: return Status::already_exists;
    // Several error numbers share one status here and below, so the original number cannot be
    // recovered from the result.
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return Status::access_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Status::disk_full;
    case EXDEV: return Status::cross_device;
    case ENOTDIR: return Status::not_directory;
    case EISDIR: return Status::is_directory;
    case ENOTEMPTY: return Status::not_empty;
    case EINVAL:
    case ENAMETOOLONG: return Status::invalid_argument;
    case ENOTSUP:
    case ENOSYS: return Status::not_supported;
    case EBADF: return Status::not_open;
    // Any number not listed, for example EIO, becomes io_error.
    default: return Status::io_error;
  }
}

}  // namespace platform

// A file's identity from its host status, shared by the path and the stream
// forms.
#pragma once

#include <sys/stat.h>

#include "platform/file_system.h"

namespace platform {

inline FileIdentity identity_from(const struct stat &info) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.modification_time = static_cast<int64_t>(info.st_mtim.tv_sec);
  identity.modification_nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  identity.change_time = static_cast<int64_t>(info.st_ctim.tv_sec);
  identity.change_nanoseconds = static_cast<int64_t>(info.st_ctim.tv_nsec);
  return identity;
}

}  // namespace platform

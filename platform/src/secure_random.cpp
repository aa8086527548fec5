// Secure random bytes through getrandom, which blocks only until the kernel's
// pool has been seeded once after boot.
#include "platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

Status secure_random(void *buffer, std::size_t size) {
  auto out = static_cast<unsigned char *>(buffer);
  while (size > 0) {
    ssize_t n = getrandom(out, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return status_from_os_error(errno);
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return Status::ok;
}

}  // namespace platform

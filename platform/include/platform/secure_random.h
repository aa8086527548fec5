// Random bytes from the operating system's secure source, for what must not
// be guessable from the clock (the random part of an encryption header).
#pragma once

#include <cstddef>

#include "platform/status.h"

namespace platform {

// Fills `size` bytes at `buffer` with secure random bytes; io_error when the
// system cannot give them (the buffer is then left unspecified).
Status secure_random(void *buffer, std::size_t size);

}  // namespace platform

// The gate every platform write passes: it applies the simulated full-disk
// faults of write_faults.h to one write call.
#pragma once

#include <cstddef>

namespace platform::write_gate {

// Counts one write call of `size` bytes and returns how many of them may be
// written; `fail` is set when the call must then report a full disk.
std::size_t admit(std::size_t size, bool &fail);

}  // namespace platform::write_gate

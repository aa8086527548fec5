// Simulated full disk for tests: after a byte budget, or at the N-th write,
// every write through a platform file stream (and copy_file) fails with
// disk_full, so runs can be tested against a full disk. Process-wide.
#pragma once

#include <cstdint>

namespace platform {

// Allows `bytes` more bytes to be written in total; the write that would pass
// the budget writes what still fits and fails. A negative value lifts the limit.
void set_write_limit(int64_t bytes);

// Makes the `n`-th write call from now (counting from 1) fail, and every
// write after it. 0 or a negative value lifts this fault.
void set_write_failure_at(int64_t n);

// Lifts both faults and resets the counters.
void clear_write_faults();

// The number of write calls seen since the last set_/clear_ call (for tests
// that raise N until a run completes).
int64_t write_calls_seen();

}  // namespace platform

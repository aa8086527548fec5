// The simulated full disk: a byte budget and a failing write call number,
// shared by every platform file stream of the process.
#include "platform/write_faults.h"

#include <mutex>

#include "write_gate.h"

namespace platform {

namespace {

struct WriteFaults {
  std::mutex lock;
  int64_t bytes_left = -1;  // negative: no budget
  int64_t fail_at = 0;      // 0: no failing call
  int64_t calls = 0;
};

WriteFaults &faults() {
  static WriteFaults state;
  return state;
}

}  // namespace

void set_write_limit(int64_t bytes) {
  std::lock_guard<std::mutex> guard(faults().lock);
  faults().bytes_left = bytes < 0 ? -1 : bytes;
  faults().calls = 0;
}

void set_write_failure_at(int64_t n) {
  std::lock_guard<std::mutex> guard(faults().lock);
  faults().fail_at = n > 0 ? n : 0;
  faults().calls = 0;
}

void clear_write_faults() {
  std::lock_guard<std::mutex> guard(faults().lock);
  faults().bytes_left = -1;
  faults().fail_at = 0;
  faults().calls = 0;
}

int64_t write_calls_seen() {
  std::lock_guard<std::mutex> guard(faults().lock);
  return faults().calls;
}

namespace write_gate {

std::size_t admit(std::size_t size, bool &fail) {
  WriteFaults &state = faults();
  std::lock_guard<std::mutex> guard(state.lock);
  ++state.calls;
  fail = false;
  if (state.fail_at > 0 && state.calls >= state.fail_at) {
    fail = true;
    return 0;
  }
  if (state.bytes_left >= 0) {
    if (static_cast<uint64_t>(state.bytes_left) < size) {
      fail = true;
      std::size_t allowed = static_cast<std::size_t>(state.bytes_left);
      state.bytes_left = 0;
      return allowed;
    }
    state.bytes_left -= static_cast<int64_t>(size);
  }
  return size;
}

}  // namespace write_gate

}  // namespace platform

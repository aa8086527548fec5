// Injected operation failures: armed faults and per-operation call counters,
// shared by every platform service of the process.
#include "platform/operation_faults.h"

#include <array>
#include <mutex>
#include <vector>

#include "operation_gate.h"

namespace platform {

namespace {

// The counter array has one slot for each Operation value from 0 to temp_name; check indexes it by
// the operation's value.
constexpr std::size_t operation_count = static_cast<std::size_t>(Operation::temp_name) + 1;

struct Fault {
  Operation operation;
  // The 1-based number of the call that fails, counted per operation, or over all operations for
  // Operation::any.
  int64_t n;
  Status status;
  bool every_later_call;
};

struct OperationFaults {
  std::mutex lock;
  std::vector<Fault> armed;
  std::array<int64_t, operation_count> calls{};
};

OperationFaults &faults() {
  static OperationFaults state;
  return state;
}

}  // namespace

// Arming resets every counter, so n counts from the next call; n of zero or less, or an ok status,
// arms nothing but still resets.
void fail_operation_at(Operation operation, int64_t n, Status status, bool every_later_call) {
  OperationFaults &state = faults();
  std::lock_guard<std::mutex> guard(state.lock);
  if (n > 0 && status != Status::ok) state.armed.push_back(Fault{operation, n, status, every_later_call});
  state.calls.fill(0);
}

void clear_operation_faults() {
  OperationFaults &state = faults();
  std::lock_guard<std::mutex> guard(state.lock);
  state.armed.clear();
  state.calls.fill(0);
}

int64_t operation_calls_seen(Operation operation) {
  OperationFaults &state = faults();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.calls[static_cast<std::size_t>(operation)];
}

namespace operation_gate {

Status check(Operation operation) {
  OperationFaults &state = faults();
  std::lock_guard<std::mutex> guard(state.lock);
  int64_t own = ++state.calls[static_cast<std::size_t>(operation)];
  // Every call also counts toward Operation::any; e.g. a fault armed for any with n 3 fails the
  // third call overall, whatever its operation.
  int64_t any = ++state.calls[static_cast<std::size_t>(Operation::any)];
  for (const Fault &fault : state.armed) {
    // A fault for a different operation sees 0 and is skipped.
    int64_t seen = fault.operation == Operation::any ? any : fault.operation == operation ? own : 0;
    if (seen == 0) continue;
    // The first matching fault in arming order wins; with every_later_call, each call after the
    // nth fails too.
    if (seen == fault.n || (fault.every_later_call && seen > fault.n)) return fault.status;
  }
  return Status::ok;
}

}  // namespace operation_gate

}  // namespace platform

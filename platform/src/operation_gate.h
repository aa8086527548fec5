// The gate platform operations pass before they touch the host: it counts
// the call and says whether an injected fault makes it fail.
#pragma once

#include "platform/operation_faults.h"

namespace platform::operation_gate {

// Counts one call of `operation`; ok, or the injected status it must fail with.
Status check(Operation operation);

}  // namespace platform::operation_gate

// The steps that run when SIGINT, SIGTERM or SIGHUP interrupts the process,
// before it ends by that signal: one handler for every service that must
// undo something on the way out (a terminal's mode, staged links), so that
// no service replaces another's handler.
#pragma once

namespace platform::interruption_steps {

// A step runs inside a signal handler: it may make async-signal-safe calls
// only, and reads `context`, which must stay valid while it is registered.
using Step = void (*)(const void *context);

// Registers a step; steps run latest first. The handlers are installed with
// the first registration (not for a signal that is ignored) and the previous
// dispositions come back with the last removal. The registration's number,
// or -1 when every place is taken (the step then never runs).
int add(Step step, const void *context);

// Removes a registration (-1 is ignored).
void remove(int registration);

}  // namespace platform::interruption_steps

// The processors a program may run on, and the setting that says how many
// threads the libraries give one run.
#pragma once

namespace platform {

// Processors this process may run on (its affinity), at least 1.
unsigned processor_count();

// The setting TORVIK_THREADS when it is a whole number from 1 to `limit`,
// else 0 (not set, or not such a number). Read on every call.
unsigned thread_count_setting(unsigned limit);

}  // namespace platform

// Processor count from the scheduler's affinity mask, and the thread setting
// from the environment.
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

unsigned processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

unsigned thread_count_setting(unsigned limit) {
  const char *value = std::getenv("TORVIK_THREADS");
  if (!value || *value < '0' || *value > '9') return 0;
  char *end = nullptr;
  unsigned long n = std::strtoul(value, &end, 10);
  if (*end != '\0' || n < 1 || n > limit) return 0;
  return static_cast<unsigned>(n);
}

}  // namespace platform

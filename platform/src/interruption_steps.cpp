// One handler for SIGINT, SIGTERM and SIGHUP that runs the registered steps
// and then lets the signal end the process with its default action, so the
// exit status says which signal it was.
#include "interruption_steps.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <mutex>

namespace platform::interruption_steps {
namespace {

constexpr std::array<int, 3> interruptions{SIGINT, SIGTERM, SIGHUP};
constexpr int places = 8;

struct Place {
  std::atomic<Step> step{nullptr};
  std::atomic<const void *> context{nullptr};
  std::atomic<unsigned> sequence{0};  // when it was registered: later is larger
};
static_assert(std::atomic<Step>::is_always_lock_free && std::atomic<const void *>::is_always_lock_free &&
                  std::atomic<unsigned>::is_always_lock_free,
              "a signal handler reads the places");

// The handler reads only `registered_steps`; the rest belongs to add and remove.
std::array<Place, places> registered_steps;

struct Installed {
  std::mutex lock;
  int registered = 0;
  unsigned next_sequence = 1;
  bool handled[interruptions.size()] = {};
  struct sigaction previous[interruptions.size()] = {};
};

Installed &installed() {
  static Installed state;
  return state;
}

extern "C" void run_steps_and_end(int signal_number) {
  // Latest first, as scopes end: an earlier step may undo what a later one
  // relies on.
  unsigned below = ~0u;
  for (;;) {
    int latest = -1;
    unsigned latest_sequence = 0;
    for (int k = 0; k < places; ++k) {
      unsigned sequence = registered_steps[k].sequence.load();
      if (registered_steps[k].step.load() && sequence < below && (latest < 0 || sequence > latest_sequence)) {
        latest = k;
        latest_sequence = sequence;
      }
    }
    if (latest < 0) break;
    below = latest_sequence;
    Step step = registered_steps[latest].step.load();
    if (step) step(registered_steps[latest].context.load());
  }
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process as soon as the handler returns.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void install_handlers(Installed &state) {
  for (std::size_t i = 0; i < interruptions.size(); ++i) {
    struct sigaction current {};
    state.handled[i] = false;
    // A signal the process was started to ignore stays ignored.
    if (sigaction(interruptions[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = run_steps_and_end;
    sigemptyset(&handler.sa_mask);
    // No step runs twice at once: the other interruptions wait meanwhile.
    for (int other : interruptions) sigaddset(&handler.sa_mask, other);
    handler.sa_flags = SA_RESTART;
    state.handled[i] = sigaction(interruptions[i], &handler, &state.previous[i]) == 0;
  }
}

void restore_handlers(Installed &state) {
  for (std::size_t i = 0; i < interruptions.size(); ++i) {
    if (state.handled[i]) sigaction(interruptions[i], &state.previous[i], nullptr);
    state.handled[i] = false;
  }
}

}  // namespace

int add(Step step, const void *context) {
  Installed &state = installed();
  std::lock_guard<std::mutex> guard(state.lock);
  for (int k = 0; k < places; ++k) {
    if (registered_steps[k].step.load() != nullptr) continue;
    registered_steps[k].sequence.store(state.next_sequence++);
    registered_steps[k].context.store(context);
    registered_steps[k].step.store(step);
    if (state.registered++ == 0) install_handlers(state);
    return k;
  }
  return -1;
}

void remove(int registration) {
  if (registration < 0 || registration >= places) return;
  Installed &state = installed();
  std::lock_guard<std::mutex> guard(state.lock);
  if (registered_steps[registration].step.load() == nullptr) return;
  registered_steps[registration].step.store(nullptr);
  registered_steps[registration].context.store(nullptr);
  if (--state.registered == 0) restore_handlers(state);
}

}  // namespace platform::interruption_steps

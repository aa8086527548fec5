// Host paths removed when the process is interrupted: unlink, else rmdir,
// both safe inside a signal handler.
#include "platform/interruption.h"

#include <unistd.h>

#include <utility>

#include "interruption_steps.h"

namespace platform {
namespace {

void remove_paths(const void *context) {
  for (const std::string &path : *static_cast<const std::vector<std::string> *>(context))
    if (unlink(path.c_str()) != 0) rmdir(path.c_str());
}

}  // namespace

RemovedWhenInterrupted::RemovedWhenInterrupted(std::vector<std::string> host_paths)
    : host_paths_(std::move(host_paths)) {
  registration_ = interruption_steps::add(remove_paths, &host_paths_);
}

RemovedWhenInterrupted::~RemovedWhenInterrupted() { interruption_steps::remove(registration_); }

}  // namespace platform

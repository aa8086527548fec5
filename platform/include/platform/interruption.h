// What an interrupted command leaves behind: host paths it made for the
// length of a run are removed when the user interrupts it, before it ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// While an object lives, an interruption of the process (SIGINT, SIGTERM or
// SIGHUP) first removes its host paths, in the order given (each as a file
// or symbolic link, else as an empty folder; a link's target is never
// touched), and then ends the process as the signal would have. A signal the
// process was started to ignore stays ignored. The destructor removes
// nothing: the owner removes the paths on the ordinary way out.
class RemovedWhenInterrupted {
 public:
  explicit RemovedWhenInterrupted(std::vector<std::string> host_paths);
  ~RemovedWhenInterrupted();
  RemovedWhenInterrupted(const RemovedWhenInterrupted &) = delete;
  RemovedWhenInterrupted &operator=(const RemovedWhenInterrupted &) = delete;

 private:
  std::vector<std::string> host_paths_;  // unchanged while registered: the handler reads them
  int registration_ = -1;
};

}  // namespace platform

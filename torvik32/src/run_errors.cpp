// Raising run-ending errors through the shared message sender.
#include "run_errors.h"

namespace torvik32 {

bool is_fatal_error(int16_t code) {
  return code == error_out_of_memory || code == error_internal || code == error_disk_full ||
         code == error_illegal_combination || code == error_aborted;
}

void end_run(common::MessageSender &sender, int16_t code, const std::string &detail) {
  sender.error(code, detail);
  // Non-fatal codes return from the sender; the run still ends here.
  throw common::FatalError{code};
}

}  // namespace torvik32

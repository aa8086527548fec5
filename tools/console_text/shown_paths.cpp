// Library paths turned back into the host paths a shell user typed.
#include "shown_paths.h"

#include <filesystem>
#include <optional>

#include "platform/paths.h"

namespace console_text {
namespace {

// Computed once, on the first call, so a later change of the working folder is not seen. An
// unreadable folder or the root gives an empty string, which turns the stripping in shown_path
// off.
const std::string &working_folder() {
  static const std::string folder = [] {
    std::error_code ec;
    std::string path = std::filesystem::current_path(ec).string();
    return ec || path == "/" ? std::string() : path;
  }();
  return folder;
}

}  // namespace

std::string shown_path(const std::string &path) {
  std::string shown = path;
  // Only a letter followed by ':' is looked up. An unmapped drive keeps its letter, and the path
  // then only has its separators changed.
  if (shown.size() >= 2 && shown[1] == ':') {
    std::optional<platform::DriveMapping> drive = platform::drive(shown[0]);
    if (drive) shown = drive->host_root + shown.substr(2);
  }
  for (char &c : shown)
    if (c == '\\') c = '/';
  const std::string &here = working_folder();
  // The folder must be followed by '/' and at least one more character. So with "/home/ann",
  // "/home/ann/docs/a.txt" becomes "docs/a.txt", while "/home/annex/x" and the folder itself stay
  // as they are.
  if (!here.empty() && shown.size() > here.size() + 1 && shown.compare(0, here.size(), here) == 0 &&
      shown[here.size()] == '/')
    shown.erase(0, here.size() + 1);
  return shown;
}

}  // namespace console_text

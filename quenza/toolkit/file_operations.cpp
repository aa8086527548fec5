// Copying and deleting whole files on top of std::filesystem.
#include "toolkit/file_operations.h"

#include <filesystem>

namespace quenza {

bool copy_replacing(const std::string &from, const std::string &to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool delete_if_present(const std::string &path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  return !error && !std::filesystem::exists(path, error);
}

}  // namespace quenza

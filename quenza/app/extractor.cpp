// The extraction dialog's logic: where it starts, how the drive list moves
// the folder list, and OK and Cancel.
#include "app/extractor.h"

#include <filesystem>

#include "app/frm_main.h"

namespace quenza {

std::string drive_of(const std::string &path, const std::vector<std::string> &drives) {
  std::string best = "/";
  for (const std::string &drive : drives) {
    std::string root = drive.size() > 1 && drive.back() == '/' ? drive.substr(0, drive.size() - 1) : drive;
    bool below = path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
    bool inside = root == "/" || path == root || below;
    if (inside && root.size() > best.size()) best = root;
  }
  return best;
}

Extractor::Extractor(FrmMain &main) : main_(main) {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  folder_ = error ? std::string(1, '/') : current.string();
  drive_ = drive_of(folder_, main_.toolkit().drives());
}

void Extractor::drive_change(const std::string &drive) {
  // A mount point's own folder stands for the drive's current folder.
  drive_ = drive;
  folder_ = drive;
}

void Extractor::folder_change(const std::string &folder) { folder_ = folder; }

void Extractor::show() {
  visible_ = true;
  main_.toolkit().show_extractor(*this);
}

void Extractor::ok() {
  visible_ = false;
  main_.extract_selection(folder_);
}

void Extractor::cancel() {
  visible_ = false;
  loaded_ = false;
}

}  // namespace quenza

// The staging folder of symbolic links that lets folders outside the working
// folder keep their own name in the archive.
#include "torvik_named_folders.h"

#include <filesystem>
#include <set>

#include "platform/private_files.h"

namespace torvik_cli {
namespace {

namespace fs = std::filesystem;

// The absolute, normalised form of a host path, without a trailing "/".
std::string normal(const std::string &path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec).lexically_normal();
  std::string text = absolute.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool inside(const std::string &path, const std::string &folder) {
  if (folder == "/") return true;
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace

NamedFolders::~NamedFolders() { remove_all(); }

bool NamedFolders::make_staging_root(const std::vector<std::string> &staged_folders) {
  // Not below the working folder (names there are cut by the working folder,
  // not by the base) and not below a staged folder (the scan would find the
  // staging folder again through its own link).
  const std::string here = normal(".");
  for (const std::string &place : platform::host_temp_folders()) {
    std::string parent = normal(place);
    if (inside(parent, here)) continue;
    bool below_staged = false;
    for (const std::string &folder : staged_folders) below_staged = below_staged || inside(parent, folder);
    if (below_staged) continue;
    if (auto folder = platform::create_private_folder(parent, "torvik-names-")) {
      root_ = *folder;
      return true;
    }
  }
  return false;
}

void NamedFolders::stage(const std::vector<std::pair<std::string, std::size_t>> &folders,
                         std::vector<std::string> &patterns, const std::string &archive,
                         std::vector<std::string> &exclusions) {
  const std::string here = normal(".");
  std::vector<std::pair<std::string, std::size_t>> outside;  // absolute folder, its entry in `folders`
  std::vector<std::string> absolute_folders;
  for (std::size_t k = 0; k < folders.size(); ++k) {
    std::string absolute = normal(folders[k].first);
    if (inside(absolute, here) || fs::path(absolute).filename().empty()) continue;
    outside.emplace_back(absolute, k);
    absolute_folders.push_back(absolute);
  }
  if (outside.empty() || !make_staging_root(absolute_folders)) return;

  std::vector<std::set<std::string>> names_in_slot;
  const std::string archive_path = normal(archive);
  for (const auto &[absolute, k] : outside) {
    const std::string name = fs::path(absolute).filename().string();
    std::size_t slot = 0;
    while (slot < slots_.size() && names_in_slot[slot].count(name)) ++slot;
    if (slot == slots_.size()) {
      std::string folder = root_ + "/" + std::to_string(slot + 1);
      std::error_code ec;
      if (!fs::create_directory(folder, ec)) continue;
      slots_.push_back(folder);
      names_in_slot.emplace_back();
    }
    std::string link = slots_[slot] + "/" + name;
    std::error_code ec;
    fs::create_directory_symlink(absolute, link, ec);
    if (ec) continue;
    names_in_slot[slot].insert(name);
    std::string typed = folders[k].first;
    while (typed.size() > 1 && typed.back() == '/') typed.pop_back();
    links_.push_back({link, typed});
    patterns[folders[k].second] = slots_[slot] + "/*.*";
    if (inside(archive_path, absolute)) exclusions.push_back(name + archive_path.substr(absolute.size()));
  }

  // An interruption removes links first, then folders, deepest first.
  std::vector<std::string> cleanup;
  for (const Link &link : links_) cleanup.push_back(link.path);
  for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) cleanup.push_back(*slot);
  cleanup.push_back(root_);
  removed_when_interrupted_.emplace(std::move(cleanup));
}

std::string NamedFolders::typed_path(const std::string &host_path) const {
  for (const Link &link : links_)
    if (inside(host_path, link.path)) return link.folder + host_path.substr(link.path.size());
  return host_path;
}

void NamedFolders::remove_all() {
  if (root_.empty()) return;
  removed_when_interrupted_.reset();
  // Each link is removed as a link; nothing it points to is touched.
  std::error_code ec;
  for (const Link &link : links_) fs::remove(link.path, ec);
  for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) fs::remove(*slot, ec);
  fs::remove(root_, ec);
  links_.clear();
  slots_.clear();
  root_.clear();
}

}  // namespace torvik_cli

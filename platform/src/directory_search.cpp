// Directory enumeration with the original platform's wildcard rules, as a
// FindFirst/FindNext search over a sorted snapshot of the directory.
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host_attributes.h"
#include "host_names.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "platform/volumes.h"

namespace platform {

namespace {

// Plain `*` / `?` matching with letter case ignored; `*` backtracks to the
// last star only, which is enough because a later star can absorb any text.
bool match_plain(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || host_names::to_lower(pattern[p]) == host_names::to_lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The label file of a removable drive is not one of the drive's files.
bool is_label_file_of_root(const std::string &host_directory, std::string_view name) {
  if (name != ".volume_label") return false;
  for (const auto &mapping : drives()) {
    std::string root = mapping.host_root.empty() ? "/" : mapping.host_root;
    if (mapping.removable && host_names::normalise_host(host_directory) == root) return true;
  }
  return false;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (match_plain(pattern, name)) return true;
  // `.*` at the end also stands for "no extension at all".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      match_plain(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  // A single trailing `.` asks for names without any dot.
  if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.' &&
      name.find('.') == std::string_view::npos && match_plain(pattern.substr(0, pattern.size() - 1), name)) {
    return true;
  }
  return false;
}

Status DirectorySearch::first(std::string_view pattern) {
  close();
  auto full = full_path(pattern);
  if (!full || (*full)[0] == '\\') return Status::not_found;
  std::string name_pattern(file_name_part(*full));
  if (name_pattern.empty()) return Status::not_found;
  auto host_directory = to_host_path(directory_part(*full));
  if (!host_directory) return Status::not_found;

  DIR *dir = opendir(host_directory->c_str());
  if (!dir) return status_from_os_error(errno);
  std::vector<std::string> names;
  while (dirent *entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (wildcard_match(name_pattern, name) && !is_label_file_of_root(*host_directory, name)) {
      names.emplace_back(name);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), host_names::name_before);

  std::string prefix = *host_directory;
  if (prefix.back() != '/') prefix += '/';
  for (auto &name : names) {
    std::string host = prefix + name;
    struct stat info;
    if (stat(host.c_str(), &info) != 0) continue;
    FoundFile found;
    found.name = std::move(name);
    found.attributes = host_attributes::of(host, info);
    found.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    found.modification_time = static_cast<int64_t>(info.st_mtim.tv_sec);
    found.modification_nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
    found.dos_date_time = to_dos_date_time(found.modification_time, found.modification_nanoseconds);
    entries_.push_back(std::move(found));
  }
  return entries_.empty() ? Status::not_found : Status::ok;
}

bool DirectorySearch::next() {
  if (position_ + 1 >= entries_.size()) {
    close();
    return false;
  }
  ++position_;
  return true;
}

void DirectorySearch::close() {
  entries_.clear();
  position_ = 0;
}

}  // namespace platform

// The after-run file actions: run only after a run that succeeded, on the
// entries of the archive it wrote.
#include "after_run_file_actions.h"

#include <algorithm>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "torvik32.h"

namespace torvik32 {

void date_archive_by_entries(const std::string &archive, const std::vector<ArchiveEntry> &entries, bool newest) {
  uint32_t chosen = entries.front().dos_date_time;
  for (const auto &entry : entries) {
    if (entry.is_directory()) continue;
    if (!newest ? entry.dos_date_time < chosen : entry.dos_date_time > chosen) chosen = entry.dos_date_time;
  }
  platform::set_dos_date_time(archive, chosen);
}

void move_sources(const std::vector<ArchiveEntry> &entries) {
  std::vector<std::string> directories;
  for (const auto &entry : entries) {
    if (!entry.selected) continue;
    const std::string &path = entry.external_name;
    if (entry.is_directory()) {
      directories.push_back(path);
      continue;
    }
    platform::delete_file(path);
    directories.emplace_back(platform::directory_part(path));
  }
  auto depth = [](const std::string &p) { return std::count(p.begin(), p.end(), '\\'); };
  std::sort(directories.begin(), directories.end(), [&](const std::string &a, const std::string &b) {
    return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
  });
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (auto directory : directories) {
    if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
    if (!directory.empty()) platform::remove_directory(directory);
  }
}

void clear_source_attributes(const std::vector<ArchiveEntry> &entries, uint32_t clear_attributes) {
  // Only the files this run took, and only their own attributes: a backup
  // marked done must really be in the archive.
  uint32_t clear = clear_attributes & (TORVIK_ATTRIBUTE_READ_ONLY | TORVIK_ATTRIBUTE_HIDDEN | TORVIK_ATTRIBUTE_SYSTEM |
                                           TORVIK_ATTRIBUTE_ARCHIVE);
  for (const auto &entry : entries) {
    if (!entry.selected) continue;
    if (!platform::file_exists(entry.external_name)) continue;
    platform::set_attributes(entry.external_name, entry.file_attributes & ~clear);
  }
}

}  // namespace torvik32

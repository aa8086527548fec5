// Scanning include patterns on disk, naming what is found, and matching it
// against the existing entries. Paths are library paths (`X:\dir\name`).
#include "file_selection.h"

#include <algorithm>

#include "common/zip_format.h"
#include "name_matching.h"
#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "run_errors.h"

namespace torvik32 {
namespace {

// Patterns and paths live in 1,024-character buffers; deeper paths are not
// entered, which also ends a descent through a looping symbolic link.
constexpr std::size_t path_limit = 1024;
// Files this large do not fit the 32-bit size fields of the format.
constexpr uint64_t size_limit = common::max_offset;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_with_ignoring_case(const std::string &text, const std::string &prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upper(text[i]) != upper(prefix[i])) return false;
  }
  return true;
}

// "." and ".." stand for folders already in hand; every other name, those
// beginning with "." included, is a file or folder of its own.
bool is_ordinary_name(const std::string &name) { return !name.empty() && name != "." && name != ".."; }

bool attribute_taken(uint32_t attributes, uint32_t bit, uint16_t filter) {
  bool has = (attributes & bit) != 0;
  if (filter == 0 && has) return false;
  if (filter == 255 && !has) return false;
  return true;
}

// A name without wildcards (and without the trailing "." that asks for names
// without an extension) matches exactly the names equal to it but for
// letter case.
bool is_plain_name(const std::string &name_pattern) {
  return name_pattern.find_first_of("*?") == std::string::npos && !name_pattern.empty() &&
         name_pattern.back() != '.';
}

std::string folded(const std::string &name) {
  std::string out = name;
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

ExcludePair make_exclude_pair(const std::string &piece) {
  // Either separator ends the directory part: the exclude setter turns "/"
  // into "\", list files keep what was typed.
  std::string text = piece;
  std::replace(text.begin(), text.end(), '\\', '/');
  ExcludePair pair;
  auto slash = text.rfind('/');
  if (slash == std::string::npos) {
    pair.name = text;
  } else {
    pair.directory = text.substr(0, slash + 1);
    pair.name = text.substr(slash + 1);
  }
  return pair;
}

bool passes_attribute_filter(uint32_t attributes, const SelectionOptions &o) {
  return attribute_taken(attributes, platform::attribute_read_only, o.include_read_only) &&
         attribute_taken(attributes, platform::attribute_hidden, o.include_hidden) &&
         attribute_taken(attributes, platform::attribute_system, o.include_system) &&
         attribute_taken(attributes, platform::attribute_archive, o.include_archive);
}

bool passes_date_filter(uint32_t dos_date_time, const SelectionOptions &o) {
  if (o.include_files_newer != 0 && dos_date_time < o.include_files_newer) return false;
  if (o.include_files_older != 0 && dos_date_time >= o.include_files_older) return false;
  return true;
}

std::string form_stored_name(const std::string &full_path, const std::string &base_directory,
                             const SelectionOptions &o) {
  bool network = full_path.size() >= 2 && full_path[0] == '\\' && full_path[1] == '\\';
  std::string name;
  switch (o.save_structure) {
    case 0: {
      auto slash = full_path.rfind('\\');
      name = slash == std::string::npos ? full_path : full_path.substr(slash + 1);
      break;
    }
    case 1: {
      std::size_t cut = base_directory.size();
      if (!o.save_relative_to.empty() && starts_with_ignoring_case(full_path, o.save_relative_to))
        cut = o.save_relative_to.size();
      name = cut < full_path.size() ? full_path.substr(cut) : std::string();
      if (!name.empty() && name[0] == '\\') name.erase(0, 1);
      break;
    }
    default:
      name = network ? full_path : (full_path.size() > 3 ? full_path.substr(3) : std::string());
      break;
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool excluded_while_scanning(const std::string &stored_name, const std::vector<ExcludePair> &excludes) {
  auto slash = stored_name.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : stored_name.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? stored_name : stored_name.substr(slash + 1);
  if (name.empty()) return false;
  for (const auto &pair : excludes) {
    if (!pair.directory.empty() && !starts_with_ignoring_case(directory, pair.directory)) continue;
    if (MatchName(name, pair.name)) return true;
  }
  return false;
}

bool Excluded(const std::string &stored_name, const std::vector<ExcludePair> &excludes) {
  for (const auto &pair : excludes) {
    if (MatchName(stored_name, pair.directory + pair.name)) return true;
  }
  return false;
}

FileSelection::FileSelection(const SelectionOptions &options, const std::vector<ExcludePair> &excludes,
                             std::vector<ArchiveEntry> &entries, common::MessageSender &sender)
    : options_(options), excludes_(excludes), entries_(entries), sender_(sender) {
  sorted_entries_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) sorted_entries_[i] = i;
  // A file replaces only the entry of exactly its name: names that differ in
  // letter case are different files on this file system.
  std::stable_sort(sorted_entries_.begin(), sorted_entries_.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].internal_name < entries_[b].internal_name;
  });
}

ArchiveEntry *FileSelection::find_entry(const std::string &stored_name) {
  auto it = std::lower_bound(sorted_entries_.begin(), sorted_entries_.end(), stored_name,
                             [this](std::size_t index, const std::string &name) {
                               return entries_[index].internal_name < name;
                             });
  if (it == sorted_entries_.end() || entries_[*it].internal_name != stored_name) return nullptr;
  return &entries_[*it];
}

bool FileSelection::is_the_archive(const std::string &path) {
  if (options_.archive_path.empty()) return false;
  if (!archive_checked_) {
    archive_checked_ = true;
    archive_host_path_ = platform::to_host_path(options_.archive_path).value_or("");
  }
  if (archive_host_path_.empty()) return false;
  // Files are offered under their names on disk, so one named otherwise than
  // the archive's host path is another file; only a namesake needs a look-up.
  if (platform::file_name_part(path) != platform::file_name_part(archive_host_path_)) return false;
  return platform::to_host_path(path).value_or("") == archive_host_path_;
}

const FileSelection::FolderListing &FileSelection::listing_of(const std::string &directory) {
  auto [it, added] = listings_.try_emplace(directory);
  if (!added) return it->second;
  FolderListing &listing = it->second;
  platform::DirectorySearch search;
  for (bool more = platform::succeeded(search.first(directory + "*")); more; more = search.next()) {
    listing.by_folded_name[folded(search.current().name)].push_back(listing.entries.size());
    listing.entries.push_back(search.current());
  }
  return listing;
}

std::vector<std::string> FileSelection::child_folders(const std::string &directory) {
  std::vector<std::string> children;
  for (const platform::FoundFile &file : listing_of(directory).entries) {
    if (!(file.attributes & platform::attribute_directory)) continue;
    if (!is_ordinary_name(file.name)) continue;
    std::string child = directory + file.name + "\\";
    if (child.size() >= path_limit) continue;
    children.push_back(std::move(child));
  }
  return children;
}

void FileSelection::scan_below(const std::string &directory, const std::string &name_pattern,
                               const std::string &base, std::vector<std::string> &visited) {
  for (const std::string &child : child_folders(directory)) {
    visited.push_back(child);
    scan_folder(child, name_pattern, base);
    scan_below(child, name_pattern, base, visited);
  }
}

std::vector<const platform::FoundFile *> FileSelection::matching_files(const std::string &directory,
                                                                     const std::string &name_pattern) {
  std::vector<const platform::FoundFile *> files;
  const FolderListing &listing = listing_of(directory);
  auto take = [&](const platform::FoundFile &file) {
    if (!(file.attributes & platform::attribute_directory) && platform::wildcard_match(name_pattern, file.name))
      files.push_back(&file);
  };
  if (is_plain_name(name_pattern)) {
    auto same = listing.by_folded_name.find(folded(name_pattern));
    if (same == listing.by_folded_name.end()) return files;
    for (std::size_t index : same->second) take(listing.entries[index]);
    return files;
  }
  // The listing holds every name in enumeration order, so filtering it gives
  // what a search for the pattern itself would.
  for (const platform::FoundFile &file : listing.entries) take(file);
  return files;
}

void FileSelection::scan(const std::string &given_pattern, bool recurse) {
  std::string pattern = given_pattern.substr(0, path_limit - 1);
  std::replace(pattern.begin(), pattern.end(), '/', '\\');

  // Only the last component may hold wildcards; a character straight after a
  // separator is not taken as one.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (i > 0 && pattern[i - 1] == '\\') continue;
    if (c == '?' || c == '*' || c == '[') {
      if (pattern.find_first_of("\\:", i + 1) != std::string::npos)
        end_run(sender_, error_illegal_combination, "");
      break;
    }
  }

  auto slash = pattern.rfind('\\');
  std::string name_pattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  auto full = platform::full_path(pattern);
  if (!full) return;
  std::string base = full->substr(0, full->rfind('\\') + 1);
  if (base.empty()) return;

  scan_folder(base, name_pattern, base);
  if (!recurse) return;
  if (auto known = subdirectories_.find(base); known != subdirectories_.end()) {
    for (const auto &directory : known->second) scan_folder(directory, name_pattern, base);
    return;
  }
  // Each folder is listed when the walk reaches it, so the files of the first
  // folders are offered (and compressed ahead) before the last are listed.
  std::vector<std::string> visited;
  scan_below(base, name_pattern, base, visited);
  subdirectories_.emplace(base, std::move(visited));
}

void FileSelection::scan_folder(const std::string &directory, const std::string &name_pattern,
                                const std::string &base) {
  sender_.begin(common::DirectoryScan);
  sender_.buffer().append("%s|%s|", name_pattern.c_str(), directory.c_str());
  sender_.send(common::DirectoryScan);

  for (const platform::FoundFile *file : matching_files(directory, name_pattern))
    offer(directory, file->name, file, base);
  if (options_.include_empty_directory_entries) offer(directory, "", nullptr, base);
}

void FileSelection::offer(const std::string &directory, const std::string &file_name,
                          const platform::FoundFile *found, const std::string &base_directory) {
  const bool is_directory_offer = found == nullptr;
  if (!is_directory_offer && !is_ordinary_name(file_name)) return;
  std::string path = directory + file_name;
  if (is_directory_offer && !path.empty() && path.back() == '\\') path.pop_back();

  platform::FileStatus status;
  if (found) {
    // The listing read the file's status a moment ago.
    status.size = found->size;
    status.attributes = found->attributes;
    status.dos_date_time = found->dos_date_time;
  } else if (!platform::succeeded(platform::file_status(path, status))) {
    return;
  }
  if (!passes_attribute_filter(status.attributes, options_)) return;
  if (!passes_date_filter(status.dos_date_time, options_)) return;

  std::string stored = form_stored_name(path, base_directory, options_);
  if (stored.empty()) return;
  if (is_directory_offer) {
    stored += '/';
    path += '\\';
  } else if (excluded_while_scanning(stored, excludes_)) {
    return;
  }
  if (!is_directory_offer && status.size > size_limit) {
    // The format's 32-bit sizes cannot hold it: skipped with a warning rather
    // than written as a corrupt entry.
    sender_.warning(warning_cannot_open, path);
    return;
  }
  uint32_t size = is_directory_offer ? 0 : static_cast<uint32_t>(status.size);

  if (ArchiveEntry *entry = find_entry(stored)) {
    entry->selected = true;
    entry->file_size = size;
    entry->file_dos_date_time = status.dos_date_time;
    entry->file_attributes = status.attributes;
    entry->newer = entry->dos_date_time < status.dos_date_time;
    entry->external_name = path;
    return;
  }
  if (options_.freshen) return;
  if (!is_directory_offer && is_the_archive(path)) return;

  FoundItem item;
  item.disk_path = path;
  item.stored_name = stored;
  item.size = size;
  item.dos_date_time = status.dos_date_time;
  item.attributes = status.attributes;
  found_.push_back(std::move(item));
}

void FileSelection::sort_found() {
  std::stable_sort(found_.begin(), found_.end(),
                   [](const FoundItem &a, const FoundItem &b) { return a.stored_name < b.stored_name; });
  for (std::size_t i = 1; i < found_.size(); ++i) {
    if (found_[i].stored_name == found_[i - 1].stored_name) found_[i].duplicate = true;
  }
}

ArchiveEntry entry_for(const FoundItem &item) {
  ArchiveEntry entry;
  entry.external_name = item.disk_path;
  entry.internal_name = item.stored_name;
  entry.file_size = item.size;
  entry.dos_date_time = item.dos_date_time;
  entry.file_dos_date_time = item.dos_date_time;
  entry.file_attributes = item.attributes;
  entry.selected = true;
  return entry;
}

}  // namespace torvik32

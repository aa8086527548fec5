// File selection: turns include patterns into the found list of files to add
// (with their stored names), marks existing entries that a found file
// replaces, and applies the attribute, date and exclude filters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive_entry.h"
#include "common/messages.h"
#include "platform/directory_search.h"

namespace torvik32 {

struct IncludePattern {
  std::string pattern;  // "\" separators
  bool recurse = false;
};

// An exclude pattern split at its last separator: the directory part (with
// "/" separators and its closing "/", or empty) and the name part.
struct ExcludePair {
  std::string directory;
  std::string name;
};

ExcludePair make_exclude_pair(const std::string &piece);

struct FoundItem {
  std::string disk_path;    // full library path; directories end in "\"
  std::string stored_name;  // "/" separators; directories end in "/"
  uint32_t size = 0;
  uint32_t dos_date_time = 0;
  uint32_t attributes = 0;
  bool duplicate = false;
};

// The entry a found file becomes.
ArchiveEntry entry_for(const FoundItem &item);

// The options that decide what is found and how it is named.
struct SelectionOptions {
  uint16_t save_structure = 2;
  std::string save_relative_to;  // ends in "\" when set
  bool use_lfn = true;
  uint16_t include_read_only = 1, include_hidden = 0, include_system = 0, include_archive = 1;
  uint32_t include_files_newer = 0, include_files_older = 0;
  bool freshen = false;
  bool include_empty_directory_entries = false;
  // The archive being written (library path), never added to itself; empty
  // when the output goes to memory.
  std::string archive_path;
};

// The four attribute filters: 0 skips files with the attribute, 255 files
// without it, 1 does not filter. True when the file is taken.
bool passes_attribute_filter(uint32_t attributes, const SelectionOptions &options);
// The date filters (0 = off): newer takes files not earlier than its day,
// older files earlier than its day.
bool passes_date_filter(uint32_t dos_date_time, const SelectionOptions &options);

// The stored name of the file at `full_path` (library form, no trailing
// separator) for the scan whose base directory is `base_directory`; may be
// empty, which means the file is not taken.
std::string form_stored_name(const std::string &full_path, const std::string &base_directory,
                             const SelectionOptions &options);

// True when the stored name is excluded by one of the pairs (scanning rule:
// the directory part must be empty or a prefix of the name's directory).
bool excluded_while_scanning(const std::string &stored_name, const std::vector<ExcludePair> &excludes);

// Delete and View: true when the stored name matches some pair's directory
// and name part joined.
bool Excluded(const std::string &stored_name, const std::vector<ExcludePair> &excludes);

class FileSelection {
 public:
  // `entries` are the existing archive's entries, marked here when a found
  // file replaces one; they must outlive this object and not be reordered.
  FileSelection(const SelectionOptions &options, const std::vector<ExcludePair> &excludes,
                std::vector<ArchiveEntry> &entries, common::MessageSender &sender);

  // Scans one include pattern; a wildcard before the last separator is error
  // 16, which ends the run.
  void scan(const std::string &pattern, bool recurse);

  // Sorts the found list by stored name (byte order) and flags repeats.
  void sort_found();

  std::vector<FoundItem> &found() { return found_; }

 private:
  // One folder's entries as a search for "*" lists them, and the positions
  // of each name by its letter-case-folded form.
  struct FolderListing {
    std::vector<platform::FoundFile> entries;
    std::unordered_map<std::string, std::vector<std::size_t>> by_folded_name;
  };

  // The listing of `directory` (ending in "\"), read once per selection: a
  // list file naming every file of a large folder costs one listing, not one
  // a line.
  const FolderListing &listing_of(const std::string &directory);
  // The subfolders of `directory` in enumeration order.
  std::vector<std::string> child_folders(const std::string &directory);
  // Scans every folder below `directory`, depth first, each before its own
  // subfolders, adding each to `visited` in that order.
  void scan_below(const std::string &directory, const std::string &name_pattern, const std::string &base,
                  std::vector<std::string> &visited);
  // Sends the folder's DirectoryScan message and offers what it holds.
  void scan_folder(const std::string &directory, const std::string &name_pattern, const std::string &base);
  // The names of the files in `directory` that `name_pattern` selects, in
  // enumeration order.
  std::vector<const platform::FoundFile *> matching_files(const std::string &directory,
                                                          const std::string &name_pattern);
  // Offers one file (`found`, its listing entry) or, without one, the folder
  // `directory` itself as an entry of its own.
  void offer(const std::string &directory, const std::string &file_name, const platform::FoundFile *found,
             const std::string &base_directory);
  ArchiveEntry *find_entry(const std::string &stored_name);
  bool is_the_archive(const std::string &path);

  const SelectionOptions &options_;
  const std::vector<ExcludePair> &excludes_;
  std::vector<ArchiveEntry> &entries_;
  common::MessageSender &sender_;
  std::vector<std::size_t> sorted_entries_;
  std::vector<FoundItem> found_;
  bool archive_checked_ = false;
  std::string archive_host_path_;
  std::unordered_map<std::string, FolderListing> listings_;
  // The subfolders below a folder walked once, in walking order, so that
  // further patterns on the same folder do not walk its listings again.
  std::unordered_map<std::string, std::vector<std::string>> subdirectories_;
};

}  // namespace torvik32

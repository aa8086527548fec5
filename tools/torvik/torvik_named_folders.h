// Folders named on the command line that lie outside the working folder keep
// their own name in the archive (`torvik x.zip /usr/include` stores
// `include/...`), as other archivers do. A run cuts one base folder from the
// stored names of everything it scans below a pattern, so each such folder is
// reached through a symbolic link of its own name in a private staging
// folder: the staging folder is the base, and the link's name begins the
// stored names. The links are removed when the object goes, or when the
// command is interrupted.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/interruption.h"

namespace torvik_cli {

class NamedFolders {
 public:
  NamedFolders() = default;
  ~NamedFolders();
  NamedFolders(const NamedFolders &) = delete;
  NamedFolders &operator=(const NamedFolders &) = delete;

  // For each folder (as typed) outside the working folder, points the pattern
  // `patterns[index]` (the folder's "FOLDER/*.*") at its link instead. A folder
  // that cannot be staged (the root, no usable staging place) keeps its pattern
  // and is stored as before, below the folder itself. `archive` is the
  // archive's host path: a staged folder that holds it gets an exclusion of
  // its stored name in `exclusions` (which also leaves out files of that name
  // in folders below it), since the library knows the archive by its path
  // only and would take it in again through the link.
  void stage(const std::vector<std::pair<std::string, std::size_t>> &folders, std::vector<std::string> &patterns,
             const std::string &archive, std::vector<std::string> &exclusions);

  // `host_path` with a staged link's path turned back into the folder as typed.
  std::string typed_path(const std::string &host_path) const;

 private:
  struct Link {
    std::string path;    // the link in the staging folder
    std::string folder;  // the folder as typed
  };
  bool make_staging_root(const std::vector<std::string> &staged_folders);
  void remove_all();

  std::string root_;                // the staging folder; empty until needed
  std::vector<std::string> slots_;  // its sub-folders, one per pattern, for names that repeat
  std::vector<Link> links_;
  std::optional<platform::RemovedWhenInterrupted> removed_when_interrupted_;  // while links exist
};

}  // namespace torvik_cli

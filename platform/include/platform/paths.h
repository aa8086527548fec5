// Paths in the libraries' own form `X:\dir\name` and their mapping onto host
// directories: drive letters, full-path resolution, the file-name part and the
// letter-case fallback for names that already exist on the host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One drive letter and the host directory it stands for.
struct DriveMapping {
  char letter = 'C';       // upper case 'A'..'Z'
  std::string host_root;   // absolute host directory, without a trailing '/' ("" for "/")
  bool removable = false;  // removable drives carry volume labels and accept disk prompts
};

// The drives in force. By default only C: = the host root "/". The environment
// variable TORVIK_DRIVES adds or replaces drives: entries separated by ';',
// each `L=/host/dir` optionally followed by ",removable" or ",fixed" (for example
// "C=/tmp/sandbox;A=/tmp/floppy,removable"). The variable is read again
// whenever its value changes, so tests may set it per test. Malformed entries
// are ignored.
std::vector<DriveMapping> drives();

// Forces the drive table to be rebuilt from TORVIK_DRIVES now.
void reload_drives();

// Removes TORVIK_DRIVES from the environment of this process (and so of the
// programs it starts) and goes back to the default drives: host paths are
// then taken as they are.
void forget_drive_setting();

// The mapping of a drive letter (either case); nullopt when the drive is missing.
std::optional<DriveMapping> drive(char letter);

// True for '\' and '/', both accepted as separators in library paths.
inline bool is_separator(char c) { return c == '\\' || c == '/'; }

// The working directory in library form with a trailing '\' (`C:\home\ann\`).
// When the host working directory lies outside every drive, the root of C:.
std::string current_directory();

// The drive letter of current_directory().
char current_drive();

// GetFullPathName-like resolution of a library path, purely textual (wildcards
// and names that do not exist are kept): `X:\...` stays absolute; `\dir` is
// on the current drive; `X:dir` is relative to the root of drive X (or to the
// working directory when X is the current drive); anything else is relative to
// the working directory. '/' becomes '\', repeated separators collapse, `.`
// components vanish, `..` removes the previous component (never the drive
// root). A trailing separator is kept. A network path (`\\server\share\...`)
// is returned with separators normalised. The drive letter is upper-cased.
// Returns nullopt for an empty path.
std::optional<std::string> full_path(std::string_view path);

// Host (POSIX) path to library form: `/home/ann/a.txt` -> `C:\home\ann\a.txt`
// with the default drives. A relative host path is first made absolute against
// the host working directory; `.` and `..` are resolved textually. The drive is
// the one whose host root is the longest prefix of the path; nullopt when the
// path lies under no drive.
std::optional<std::string> to_library_path(std::string_view host_path);

// Library path (any form full_path accepts) to the host path of the mapped
// drive. Existing components are matched as on the original platform: a
// component whose exact name is absent takes the name of an existing entry
// that differs only in letter case (the first in byte order when several
// do); components that do not exist keep the name as given. nullopt when the
// drive is not mapped, for network paths and for empty paths.
std::optional<std::string> to_host_path(std::string_view library_path);

// While a scope lives, names below its folder are used on this thread
// exactly as given: components past the folder get no letter-case fallback,
// so `A.txt` and `a.txt` below it are two files. The folder itself (any form
// full_path accepts) is still found with the fallback. Extraction holds one
// for its destination while it writes entries; scopes nest.
class ExactNamesBelow {
 public:
  explicit ExactNamesBelow(std::string_view library_folder);
  ~ExactNamesBelow();
  ExactNamesBelow(const ExactNamesBelow &) = delete;
  ExactNamesBelow &operator=(const ExactNamesBelow &) = delete;

 private:
  std::string previous_;
};

// While a scope lives, relative paths on this thread are taken from the
// working directory as it was when the scope began, read once instead of at
// every call. A run holds one, so its files stay where the run began even if
// a callback changes the working directory; scopes nest.
struct PinnedDirectory;
class WorkingDirectoryPinned {
 public:
  WorkingDirectoryPinned();
  ~WorkingDirectoryPinned();
  WorkingDirectoryPinned(const WorkingDirectoryPinned &) = delete;
  WorkingDirectoryPinned &operator=(const WorkingDirectoryPinned &) = delete;

 private:
  std::unique_ptr<PinnedDirectory> directory_;
  const PinnedDirectory *previous_;
};

// The full path with every existing component spelled as the file system
// has it (`c:\data\BACKUP.ZIP` -> `C:\Data\backup.zip`); components that do
// not exist keep their spelling. There are no short (8.3) names, so this is
// also the short form. nullopt as for to_host_path().
std::optional<std::string> long_path_name(std::string_view path);
inline std::optional<std::string> short_path_name(std::string_view path) { return long_path_name(path); }

// The file-name part: everything after the last '\', '/' or drive colon
// (`C:\dir\a.txt` -> `a.txt`, `C:a.txt` -> `a.txt`, `dir\` -> ``).
std::string_view file_name_part(std::string_view path);

// The directory part including its trailing separator (`C:\dir\a.txt` -> `C:\dir\`,
// `a.txt` -> ``).
std::string_view directory_part(std::string_view path);

}  // namespace platform

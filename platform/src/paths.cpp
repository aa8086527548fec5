// Library paths (`X:\dir\name`) on a POSIX host: the drive table built from
// TORVIK_DRIVES, textual full-path resolution, and the mapping to and from
// host paths with the letter-case fallback for existing names.
#include "platform/paths.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "host_names.h"

namespace platform {

// A pinned working directory, as a host path and as current_directory() gives it.
struct PinnedDirectory {
  std::string host;
  std::string library;
};

namespace {

constexpr const char *drives_variable = "TORVIK_DRIVES";

struct DriveTable {
  std::mutex lock;
  bool built = false;
  std::string source;  // the TORVIK_DRIVES value the table was built from
  std::vector<DriveMapping> drives;
};

DriveTable &drive_table() {
  static DriveTable table;
  return table;
}

std::string strip_trailing_slashes(std::string root) {
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

// Builds the table: C: = "/" unless the setting maps C: elsewhere.
std::vector<DriveMapping> parse_drives(const std::string &setting) {
  std::vector<DriveMapping> result{DriveMapping{'C', "", false}};
  std::size_t start = 0;
  while (start <= setting.size()) {
    std::size_t end = setting.find(';', start);
    if (end == std::string::npos) end = setting.size();
    std::string entry = setting.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 3 || entry[1] != '=' || !host_names::is_ascii_letter(entry[0])) continue;
    DriveMapping mapping;
    mapping.letter = host_names::to_upper(entry[0]);
    std::string root = entry.substr(2);
    std::size_t comma = root.rfind(',');
    if (comma != std::string::npos) {
      std::string option = root.substr(comma + 1);
      if (host_names::equal_ignoring_case(option, "removable")) {
        mapping.removable = true;
        root.resize(comma);
      } else if (host_names::equal_ignoring_case(option, "fixed")) {
        root.resize(comma);
      }
    }
    if (root.empty() || root[0] != '/') continue;  // only absolute host directories
    mapping.host_root = strip_trailing_slashes(host_names::normalise_host(root));
    auto same = std::find_if(result.begin(), result.end(),
                             [&](const DriveMapping &d) { return d.letter == mapping.letter; });
    if (same != result.end()) {
      *same = mapping;
    } else {
      result.push_back(mapping);
    }
  }
  std::sort(result.begin(), result.end(),
            [](const DriveMapping &a, const DriveMapping &b) { return a.letter < b.letter; });
  return result;
}

std::string drives_setting() {
  const char *value = std::getenv(drives_variable);
  return value ? value : "";
}

// Splits a library path after its drive part into components, resolving
// `.` and `..` (which never climbs above the root).
std::vector<std::string> split_components(std::string_view rest) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_separator(rest[j])) ++j;
    if (j > i) {
      std::string_view part = rest.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (part != ".") {
        parts.emplace_back(part);
      }
    }
    i = j;
  }
  return parts;
}

// The working directory held by the innermost WorkingDirectoryPinned on this
// thread; null when none is in force.
thread_local const PinnedDirectory *pinned_working_directory = nullptr;

std::string host_working_directory() {
  if (pinned_working_directory) return pinned_working_directory->host;
  std::string buffer(4096, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

namespace host_names {

std::string normalise_host(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    if (j > i) {
      std::string_view part = path.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (part != ".") {
        parts.emplace_back(part);
      }
    }
    i = j;
  }
  std::string result;
  for (const auto &part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

namespace {

// Folder listings for the letter-case lookup, keyed by host folder ("" for
// "/"). A listing is trusted while the folder's identity and modification time
// are those seen when it was read; entries this layer adds itself are added to
// the listing, and removals drop it.
struct FolderListing {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};
  std::unordered_map<std::string, std::string> by_lower_name;  // lower-case name -> first name in byte order
};

struct ListingCache {
  std::mutex lock;
  std::unordered_map<std::string, FolderListing> folders;
};

ListingCache &listing_cache() {
  static ListingCache cache;
  return cache;
}

std::string lower_name(std::string_view name) {
  std::string lower(name);
  for (char &c : lower) c = host_names::to_lower(c);
  return lower;
}

void add_name(FolderListing &listing, std::string_view name) {
  auto [it, added] = listing.by_lower_name.try_emplace(lower_name(name), name);
  if (!added && name < it->second) it->second = std::string(name);
}

bool same_folder(const struct stat &info, const FolderListing &listing) {
  return info.st_dev == listing.device && info.st_ino == listing.inode &&
         info.st_mtim.tv_sec == listing.modified.tv_sec && info.st_mtim.tv_nsec == listing.modified.tv_nsec;
}

std::pair<std::string, std::string> split_host(const std::string &host_path) {
  std::string path = host_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string find_name_ignoring_case(const std::string &directory, const std::string &name) {
  const char *folder = directory.empty() ? "/" : directory.c_str();
  struct stat info;
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  ListingCache &cache = listing_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto cached = cache.folders.find(directory);
  if (cached == cache.folders.end() || !same_folder(info, cached->second)) {
    DIR *dir = opendir(folder);
    if (!dir) return {};
    FolderListing listing;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    while (dirent *entry = readdir(dir)) {
      std::string_view candidate = entry->d_name;
      if (candidate == "." || candidate == "..") continue;
      add_name(listing, candidate);
    }
    closedir(dir);
    // Bounded: a long scan over many folders must not grow without limit.
    if (cache.folders.size() >= 4096) cache.folders.clear();
    cached = cache.folders.insert_or_assign(directory, std::move(listing)).first;
  }
  auto found = cached->second.by_lower_name.find(lower_name(name));
  return found == cached->second.by_lower_name.end() ? std::string() : found->second;
}

void note_created(const std::string &host_path) {
  auto [directory, name] = split_host(host_path);
  ListingCache &cache = listing_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto cached = cache.folders.find(directory);
  if (cached == cache.folders.end()) return;
  struct stat info;
  if (name.empty() || stat(directory.empty() ? "/" : directory.c_str(), &info) != 0) {
    cache.folders.erase(cached);
    return;
  }
  add_name(cached->second, name);
  cached->second.modified = info.st_mtim;
}

void note_removed(const std::string &host_path) {
  auto [directory, name] = split_host(host_path);
  ListingCache &cache = listing_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.folders.erase(directory);
}

}  // namespace host_names

std::vector<DriveMapping> drives() {
  DriveTable &table = drive_table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::string setting = drives_setting();
  if (!table.built || setting != table.source) {
    table.drives = parse_drives(setting);
    table.source = setting;
    table.built = true;
  }
  return table.drives;
}

void reload_drives() {
  DriveTable &table = drive_table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.source = drives_setting();
  table.drives = parse_drives(table.source);
  table.built = true;
}

void forget_drive_setting() {
  unsetenv(drives_variable);
  reload_drives();
}

std::optional<DriveMapping> drive(char letter) {
  if (!host_names::is_ascii_letter(letter)) return std::nullopt;
  char upper = host_names::to_upper(letter);
  for (const auto &mapping : drives()) {
    if (mapping.letter == upper) return mapping;
  }
  return std::nullopt;
}

std::string current_directory() {
  if (pinned_working_directory) return pinned_working_directory->library;
  auto mapped = to_library_path(host_working_directory());
  std::string result = mapped ? *mapped : std::string("C:\\");
  if (result.back() != '\\') result += '\\';
  return result;
}

char current_drive() { return current_directory()[0]; }

std::optional<std::string> full_path(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') return text;  // network path

  const bool trailing = is_separator(text.back());
  std::string base;  // an absolute library path ending in '\'
  std::string_view rest;
  if (text.size() >= 2 && text[1] == ':' && host_names::is_ascii_letter(text[0])) {
    char letter = host_names::to_upper(text[0]);
    rest = std::string_view(text).substr(2);
    if (!rest.empty() && is_separator(rest[0])) {
      base = std::string(1, letter) + ":\\";
    } else {
      std::string cwd = current_directory();
      base = cwd[0] == letter ? cwd : std::string(1, letter) + ":\\";
    }
  } else if (is_separator(text[0])) {
    base = std::string(1, current_drive()) + ":\\";
    rest = text;
  } else {
    base = current_directory();
    rest = text;
  }

  // Resolving base and rest together lets `..` in rest climb into base.
  std::vector<std::string> parts = split_components(base.substr(3) + "\\" + std::string(rest));
  std::string joined = base.substr(0, 3);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += '\\';
    joined += parts[i];
  }
  if (trailing && !parts.empty()) joined += '\\';
  return joined;
}

std::optional<std::string> to_library_path(std::string_view host_path) {
  if (host_path.empty()) return std::nullopt;
  std::string absolute(host_path);
  if (absolute[0] != '/') absolute = host_working_directory() + "/" + absolute;
  const bool trailing = host_path.back() == '/';
  std::string normal = host_names::normalise_host(absolute);

  const DriveMapping *best = nullptr;
  std::vector<DriveMapping> table = drives();
  for (const auto &mapping : table) {
    const std::string &root = mapping.host_root;
    bool inside = root.empty() || normal == root ||
                  (normal.size() > root.size() && normal.compare(0, root.size(), root) == 0 &&
                   normal[root.size()] == '/');
    if (inside && (!best || root.size() > best->host_root.size())) best = &mapping;
  }
  if (!best) return std::nullopt;
  std::string rest = normal.size() > best->host_root.size() ? normal.substr(best->host_root.size())
                                                            : std::string();
  if (rest == "/") rest.clear();
  std::replace(rest.begin(), rest.end(), '/', '\\');
  std::string result = std::string(1, best->letter) + ":" + (rest.empty() ? "\\" : rest);
  if (trailing && result.back() != '\\') result += '\\';
  return result;
}

namespace {

// The folder of the innermost ExactNamesBelow on this thread, as full_path()
// gives it without a trailing '\'; empty when none is in force.
thread_local std::string exact_names_folder;

// How many leading components of `full` (a full_path() result) may take the
// letter-case fallback: all of them unless an ExactNamesBelow folder contains
// the path, then only the folder's own.
std::size_t fallback_components(const std::string &full, const std::vector<std::string> &parts) {
  if (exact_names_folder.empty()) return parts.size();
  const std::string &folder = exact_names_folder;
  if (folder.size() < 2 || host_names::to_upper(folder[0]) != host_names::to_upper(full[0]))
    return parts.size();
  std::vector<std::string> folder_parts = split_components(std::string_view(folder).substr(2));
  if (folder_parts.size() > parts.size()) return parts.size();
  for (std::size_t i = 0; i < folder_parts.size(); ++i) {
    if (!host_names::equal_ignoring_case(folder_parts[i], parts[i])) return parts.size();
  }
  return folder_parts.size();
}

// A full library path taken apart onto the host: the drive, and each
// component spelled as it exists on disk (as given where it does not exist).
struct ResolvedPath {
  std::string full;                // full_path() of the input
  DriveMapping mapping;
  std::vector<std::string> parts;  // components below the drive root
};

std::optional<ResolvedPath> resolve(std::string_view library_path) {
  auto full = full_path(library_path);
  if (!full || (full->size() >= 2 && (*full)[0] == '\\')) return std::nullopt;
  auto mapping = drive((*full)[0]);
  if (!mapping) return std::nullopt;
  ResolvedPath resolved{*full, *mapping, split_components(std::string_view(*full).substr(3))};

  // Components past an ExactNamesBelow folder are used as given, so only the
  // ones before them can take another spelling.
  const std::size_t folding = fallback_components(resolved.full, resolved.parts);
  if (folding == 0) return resolved;
  auto exact_prefix = [&](std::size_t count) {
    std::string prefix = mapping->host_root;  // "" stands for "/"
    for (std::size_t i = 0; i < count; ++i) prefix += "/" + resolved.parts[i];
    return prefix;
  };
  // The common cases: the exact name exists, or its folder does and only the
  // last component may need a look-up.
  struct stat info;
  if (lstat(exact_prefix(folding).c_str(), &info) == 0) return resolved;
  std::size_t first = 0;
  std::string host = mapping->host_root;
  if (folding > 1) {
    std::string parent = exact_prefix(folding - 1);
    if (lstat(parent.c_str(), &info) == 0) {
      first = folding - 1;
      host = std::move(parent);
    }
  }
  for (std::size_t i = first; i < folding; ++i) {
    std::string &part = resolved.parts[i];
    if (lstat((host + "/" + part).c_str(), &info) != 0) {
      std::string other = host_names::find_name_ignoring_case(host, part);
      if (other.empty()) break;  // this and every later component are new
      part = std::move(other);
    }
    host += "/" + part;
  }
  return resolved;
}

}  // namespace

ExactNamesBelow::ExactNamesBelow(std::string_view library_folder) : previous_(exact_names_folder) {
  auto full = full_path(library_folder.empty() ? std::string_view(".") : library_folder);
  std::string folder = full ? *full : std::string();
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  exact_names_folder = folder;
}

ExactNamesBelow::~ExactNamesBelow() { exact_names_folder = previous_; }

WorkingDirectoryPinned::WorkingDirectoryPinned()
    : directory_(std::make_unique<PinnedDirectory>(PinnedDirectory{host_working_directory(), current_directory()})),
      previous_(pinned_working_directory) {
  pinned_working_directory = directory_.get();
}

WorkingDirectoryPinned::~WorkingDirectoryPinned() { pinned_working_directory = previous_; }

std::optional<std::string> to_host_path(std::string_view library_path) {
  auto resolved = resolve(library_path);
  if (!resolved) return std::nullopt;
  std::string host = resolved->mapping.host_root;
  for (const auto &part : resolved->parts) host += "/" + part;
  if (host.empty()) return std::string("/");
  if (resolved->full.back() == '\\') host += '/';
  return host;
}

std::optional<std::string> long_path_name(std::string_view path) {
  auto resolved = resolve(path);
  if (!resolved) return std::nullopt;
  std::string result = std::string(1, resolved->mapping.letter) + ":\\";
  for (std::size_t i = 0; i < resolved->parts.size(); ++i) {
    if (i) result += '\\';
    result += resolved->parts[i];
  }
  if (!resolved->parts.empty() && resolved->full.back() == '\\') result += '\\';
  return result;
}

std::string_view file_name_part(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view directory_part(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

}  // namespace platform

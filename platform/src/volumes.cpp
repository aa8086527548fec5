// Drive types from the drive table and volume labels of removable drives,
// kept in the hidden file `.volume_label` at the drive's root.
#include "platform/volumes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host_names.h"
#include "platform/paths.h"

namespace platform {

namespace {

// Name of the label file at a drive's root; label_path joins it to the drive's host folder.
constexpr const char *label_file_name = ".volume_label";

// The drive letter is the first character of root, and the rest of root is ignored. The result is
// empty for an empty root, for a letter with no drive-table entry, or for a host folder that is
// missing or not a directory.
std::optional<DriveMapping> mapping_of(std::string_view root) {
  if (root.empty()) return std::nullopt;
  auto mapping = drive(root[0]);
  if (!mapping) return std::nullopt;
  struct stat info;
  // An empty host_root means the filesystem root, so it is checked as "/".
  std::string host = mapping->host_root.empty() ? "/" : mapping->host_root;
  if (stat(host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return mapping;
}

// With an empty host_root the result is "/.volume_label", which is the same folder mapping_of
// checked.
std::string label_path(const DriveMapping &mapping) { return mapping.host_root + "/" + label_file_name; }

}  // namespace

DriveType drive_type(std::string_view root) {
  auto mapping = mapping_of(root);
  if (!mapping) return DriveType::missing;
  return mapping->removable ? DriveType::removable : DriveType::fixed;
}

// not_found returns before label is cleared, so the caller's string is left unchanged in that
// case. Fixed drives and removable drives without a label file both give ok with an empty label.
Status get_volume_label(std::string_view root, std::string &label) {
  auto mapping = mapping_of(root);
  if (!mapping) return Status::not_found;
  label.clear();
  if (!mapping->removable) return Status::ok;
  std::FILE *file = std::fopen(label_path(*mapping).c_str(), "rb");
  // A missing label file is not an error: it only means the drive has no label.
  if (!file) return errno == ENOENT ? Status::ok : status_from_os_error(errno);
  // At most 256 bytes are read, so a longer label file is cut to its first 256 bytes.
  char buffer[256];
  std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  label.assign(buffer, count);
  while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) label.pop_back();
  return Status::ok;
}

// The checks run in a fixed order: not_found, then not_supported, then invalid_argument. An empty
// label deletes the file, and deleting an absent file still succeeds.
Status set_volume_label(std::string_view root, std::string_view label) {
  auto mapping = mapping_of(root);
  if (!mapping) return Status::not_found;
  if (!mapping->removable) return Status::not_supported;
  if (label.find_first_of("\r\n") != std::string_view::npos) return Status::invalid_argument;
  std::string path = label_path(*mapping);
  if (label.empty()) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return status_from_os_error(errno);
    host_names::note_removed(path);
    return Status::ok;
  }
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return status_from_os_error(errno);
  bool written = std::fwrite(label.data(), 1, label.size(), file) == label.size();
  // errno is taken right after fwrite because fclose may overwrite it.
  int saved = errno;
  // A close failure is only recorded when the write succeeded, so the first error is the one
  // reported.
  if (std::fclose(file) != 0 && written) {
    written = false;
    saved = errno;
  }
  // EIO is used when no errno value was recorded.
  return written ? Status::ok : status_from_os_error(saved ? saved : EIO);
}

}  // namespace platform

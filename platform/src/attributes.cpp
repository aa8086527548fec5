// DOS attributes on POSIX: read-only from the owner's write permission,
// directory from the file type, hidden/system/archive from the extended
// attribute user.dos_attributes (a decimal number of those bits).
#include "platform/attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

#include "host_attributes.h"
#include "operation_gate.h"
#include "platform/paths.h"

namespace platform {

namespace {

constexpr const char *attribute_name = "user.dos_attributes";
std::atomic<bool> extended_attributes_missing{false};

// The stored bits, or false when the file has none (or none can be kept).
bool read_stored(const std::string &host, uint32_t &bits) {
  if (extended_attributes_missing.load()) return false;
  char text[16];
  ssize_t length = getxattr(host.c_str(), attribute_name, text, sizeof text);
  if (length <= 0) return false;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text, text + length, value);
  if (error != std::errc() || end != text + length) return false;
  bits = value & attribute_stored_mask;
  return true;
}

// Stores the bits; ok when the file system has no extended attributes.
Status write_stored(const std::string &host, uint32_t bits) {
  if (extended_attributes_missing.load()) return Status::ok;
  std::string text = std::to_string(bits & attribute_stored_mask);
  if (setxattr(host.c_str(), attribute_name, text.data(), text.size(), 0) == 0) return Status::ok;
  if (errno == ENOTSUP) return Status::ok;
  return status_from_os_error(errno);
}

}  // namespace

namespace host_attributes {

uint32_t of(const std::string &host, const struct stat &info) {
  uint32_t attributes = 0;
  uint32_t stored = 0;
  bool has_stored = read_stored(host, stored);
  if (S_ISDIR(info.st_mode)) {
    attributes |= attribute_directory;
  } else {
    if (!(info.st_mode & S_IWUSR)) attributes |= attribute_read_only;
    if (!has_stored) stored = attribute_archive;
  }
  return attributes | stored;
}

}  // namespace host_attributes

Status get_attributes(std::string_view path, uint32_t &attributes) {
  auto host = to_host_path(path);
  if (!host) return Status::not_found;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return status_from_os_error(errno);
  attributes = host_attributes::of(*host, info);
  return Status::ok;
}

Status set_attributes(std::string_view path, uint32_t attributes) {
  if (Status injected = operation_gate::check(Operation::set_attributes); !succeeded(injected)) return injected;
  auto host = to_host_path(path);
  if (!host) return Status::not_found;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return status_from_os_error(errno);
  if (S_ISDIR(info.st_mode)) return write_stored(*host, attributes);

  // Storing the extended attribute needs write permission, so a read-only
  // file is made writable first and made read-only again last.
  mode_t writable = info.st_mode | S_IWUSR;
  if (writable != info.st_mode && chmod(host->c_str(), writable & 07777) != 0) {
    return status_from_os_error(errno);
  }
  Status stored = write_stored(*host, attributes);
  mode_t wanted = (attributes & attribute_read_only) ? (writable & ~S_IWUSR) : writable;
  if (wanted != writable && chmod(host->c_str(), wanted & 07777) != 0) {
    return status_from_os_error(errno);
  }
  return stored;
}

void simulate_missing_extended_attributes(bool missing) { extended_attributes_missing.store(missing); }

}  // namespace platform

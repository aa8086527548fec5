// Buffered file streams over the C library's FILE streams with 64-bit
// positions; every write passes the simulated full-disk gate.
#include "platform/file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"
#include "host_attributes.h"
#include "host_identity.h"
#include "operation_gate.h"
#include "write_gate.h"
#include "host_names.h"

namespace platform {

namespace {

// An OpenMode outside these five cases yields nullptr, which open turns into invalid_argument
// before touching the file system.
const char *mode_text(OpenMode mode) {
  switch (mode) {
    case OpenMode::read: return "rb";
    case OpenMode::write: return "wb";
    case OpenMode::read_write: return "r+b";
    case OpenMode::create_read_write: return "w+b";
    case OpenMode::append: return "ab";
  }
  return nullptr;
}

Status last_error() { return status_from_os_error(errno); }

}  // namespace

File::~File() {
  if (stream_) std::fclose(stream_);
}

// The source gives up its stream, so only one File ever closes it; its read-failure flag and
// cached identity are reset.
File::File(File &&other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      host_path_(std::move(other.host_path_)),
      injected_read_failure_(std::exchange(other.injected_read_failure_, false)),
      opened_identity_(std::exchange(other.opened_identity_, std::nullopt)) {}

File &File::operator=(File &&other) noexcept {
  if (this != &other) {
    close();
    stream_ = std::exchange(other.stream_, nullptr);
    host_path_ = std::move(other.host_path_);
    injected_read_failure_ = std::exchange(other.injected_read_failure_, false);
    opened_identity_ = std::exchange(other.opened_identity_, std::nullopt);
  }
  return *this;
}

Status File::open(std::string_view path, OpenMode mode) {
  // Any stream already held is closed first, and that close status is not reported.
  close();
  const char *text = mode_text(mode);
  if (!text) return Status::invalid_argument;
  if (Status injected = operation_gate::check(Operation::open); !succeeded(injected)) return injected;
  auto host = to_host_path(path);
  if (!host) return Status::not_found;
  if (!host->empty() && host->back() == '/') return Status::is_directory;
  std::FILE *stream = nullptr;
  // The "x" flag makes fopen fail with EEXIST when the name exists; only that error falls through
  // to the ordinary open below, and any other error is returned. A file made here gets no cached
  // identity, so identity() falls back to fstat.
  if (mode == OpenMode::write || mode == OpenMode::create_read_write) {
    // Most files written are new: made exclusively, such a file can be
    // neither read-only nor a folder, so nothing else needs checking.
    errno = 0;
    stream = std::fopen(host->c_str(), mode == OpenMode::write ? "wbxe" : "w+bxe");
    if (!stream && errno != EEXIST) return last_error();
  }
  if (!stream) {
    struct stat existing;
    // The read-only check runs before fopen so that a read-only file is never emptied by "wb" or
    // "w+b"; when stat fails the check is skipped and fopen reports the error.
    if (mode != OpenMode::read && stat(host->c_str(), &existing) == 0 &&
        host_attributes::is_read_only_file(existing)) {
      return Status::access_denied;
    }
    errno = 0;
    stream = std::fopen(host->c_str(), text);
    if (!stream) return last_error();
    // The C library opens directories for reading; the original platform does not.
    struct stat info;
    if (fstat(fileno(stream), &info) == 0) {
      if (S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        return Status::is_directory;
      }
      // If fstat fails, opened_identity_ stays empty and identity() tries fstat again later.
      opened_identity_ = identity_from(info);
    }
  }
  stream_ = stream;
  // Only write, create_read_write and append are reported as created; read and read_write ("rb",
  // "r+b") need an existing file.
  if (mode != OpenMode::read && mode != OpenMode::read_write) host_names::note_created(*host);
  host_path_ = std::move(*host);
  return Status::ok;
}

Status File::identity(FileIdentity &identity) const {
  if (!stream_) return Status::not_open;
  if (opened_identity_) {
    identity = *opened_identity_;
    return Status::ok;
  }
  struct stat info;
  if (fstat(fileno(stream_), &info) != 0) return last_error();
  identity = identity_from(info);
  return Status::ok;
}

std::size_t File::read(void *buffer, std::size_t size) {
  if (!stream_ || size == 0) return 0;
  if (!succeeded(operation_gate::check(Operation::read))) {
    // The flag lets failed() tell an injected failure from end of file, since both return 0.
    injected_read_failure_ = true;
    return 0;
  }
  return std::fread(buffer, 1, size, stream_);
}

Status File::write(const void *data, std::size_t size) {
  if (!stream_) return Status::not_open;
  if (size == 0) return Status::ok;
  if (Status injected = operation_gate::check(Operation::write); !succeeded(injected)) return injected;
  bool fail = false;
  // admit returns how many bytes still fit the simulated budget and sets fail when this write must
  // fail. For example, a 100-byte write with 40 bytes left writes 40 bytes and returns disk_full.
  std::size_t allowed = write_gate::admit(size, fail);
  if (allowed > 0) {
    errno = 0;
    if (std::fwrite(data, 1, allowed, stream_) != allowed) {
      // fwrite may fail without setting errno, so errno is cleared above and a zero value becomes
      // io_error.
      return errno ? last_error() : Status::io_error;
    }
  }
  return fail ? Status::disk_full : Status::ok;
}

Status File::seek(int64_t offset, SeekOrigin origin) {
  if (!stream_) return Status::not_open;
  if (Status injected = operation_gate::check(Operation::seek); !succeeded(injected)) return injected;
  // Any origin other than begin or current is taken as SEEK_END.
  int whence = origin == SeekOrigin::begin ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
  errno = 0;
  if (fseeko(stream_, static_cast<off_t>(offset), whence) != 0) return last_error();
  return Status::ok;
}

int64_t File::tell() {
  if (!stream_) return -1;
  return static_cast<int64_t>(ftello(stream_));
}

int64_t File::size() {
  if (!stream_) return -1;
  // Flushing first makes bytes still in the stream buffer count in st_size.
  if (std::fflush(stream_) != 0) return -1;
  struct stat info;
  if (fstat(fileno(stream_), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

Status File::truncate(int64_t size) {
  if (!stream_) return Status::not_open;
  if (size < 0) return Status::invalid_argument;
  if (Status injected = operation_gate::check(Operation::truncate); !succeeded(injected)) return injected;
  errno = 0;
  // Buffered data is flushed first so it cannot be written out after the truncation and lengthen
  // the file again.
  if (std::fflush(stream_) != 0) return last_error();
  if (ftruncate(fileno(stream_), static_cast<off_t>(size)) != 0) return last_error();
  return Status::ok;
}

Status File::flush() {
  if (!stream_) return Status::not_open;
  // A flush is gated as Operation::close, so a test that fails closes also fails flushes.
  if (Status injected = operation_gate::check(Operation::close); !succeeded(injected)) return injected;
  errno = 0;
  return std::fflush(stream_) == 0 ? Status::ok : last_error();
}

Status File::close() {
  if (!stream_) return Status::ok;
  Status injected = operation_gate::check(Operation::close);
  errno = 0;
  // The stream is released and all state reset even when an injected failure is returned, so the
  // File is closed either way; the injected status takes precedence over the fclose result.
  int result = std::fclose(std::exchange(stream_, nullptr));
  host_path_.clear();
  opened_identity_.reset();
  injected_read_failure_ = false;
  if (!succeeded(injected)) return injected;
  return result == 0 ? Status::ok : last_error();
}

// A closed File never reports failure; an open one does after an injected read failure or when the
// stream's error flag is set.
bool File::failed() const { return stream_ && (injected_read_failure_ || std::ferror(stream_)); }

}  // namespace platform

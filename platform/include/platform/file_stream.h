// Buffered file streams: an owning file object over the C library's buffered
// streams, opened by library path, with 64-bit positions and errors reported
// as status values. Every call passes the injected-fault gates of
// write_faults.h (full disk) and operation_faults.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace platform {

enum class OpenMode {
  read,               // existing file, reading ("rb")
  write,              // create or truncate, writing ("wb")
  read_write,         // existing file, reading and writing ("r+b")
  create_read_write,  // create or truncate, reading and writing ("w+b")
  append,             // create when missing, every write at the end ("ab")
};

enum class SeekOrigin { begin, current, end };

// One open file. Move-only; the destructor closes the file (ignoring errors:
// call close() to learn whether buffered data reached the disk). Opening an
// existing file uses the letter-case fallback of to_host_path(); a created file
// gets its name as given.
class File {
 public:
  File() = default;
  ~File();
  File(File &&other) noexcept;
  File &operator=(File &&other) noexcept;
  File(const File &) = delete;
  File &operator=(const File &) = delete;

  // Opens `path` (library form) in `mode`, closing any file held before.
  // not_found when a file to read is missing, is_directory for a directory,
  // access_denied when a mode that writes meets a read-only file (whoever
  // runs the program) or the host refuses, disk_full, ...
  Status open(std::string_view path, OpenMode mode);

  bool is_open() const { return stream_ != nullptr; }

  // Reads up to `size` bytes; returns the count read (less at the end of the
  // file or on error; failed() then tells which). 0 when not open.
  std::size_t read(void *buffer, std::size_t size);

  // Writes all `size` bytes, or fails: disk_full (also when a write hook
  // fires; then a prefix of the bytes may have been written, as on a real
  // full disk), io_error, not_open.
  Status write(const void *data, std::size_t size);
  Status write(std::string_view text) { return write(text.data(), text.size()); }

  // Moves the position; invalid_argument for a negative result position.
  Status seek(int64_t offset, SeekOrigin origin = SeekOrigin::begin);

  // The current position, or -1 when not open.
  int64_t tell();

  // The current size of the file (buffered writes included), or -1.
  int64_t size();

  // Cuts the file (or extends it with zeros) to `size` bytes; the position is
  // left unchanged.
  Status truncate(int64_t size);

  // Pushes buffered data to the operating system.
  Status flush();

  // Closes the file; the result says whether the buffered data was written.
  // ok when no file was open.
  Status close();

  // True after a read error (not after a plain end of file).
  bool failed() const;

  // The identity of the file as it was opened, as file_identity() gave it
  // for its path then.
  Status identity(FileIdentity &identity) const;

  // The host path the file was opened under.
  const std::string &host_path() const { return host_path_; }

 private:
  std::FILE *stream_ = nullptr;
  std::string host_path_;
  bool injected_read_failure_ = false;  // an operation fault failed a read
  std::optional<FileIdentity> opened_identity_;  // read while opening, when it was
};

}  // namespace platform

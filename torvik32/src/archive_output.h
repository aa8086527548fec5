// The archive output of a run: a 16 KiB buffer over the temporary archive
// file (or the caller's memory buffer), the running byte offset that local
// header offsets are taken from, and repositioning for rewriting a local
// header once its values are final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_stream.h"

namespace torvik32 {

class ArchiveOutput {
 public:
  // Output buffer of the run (the run allocates one byte more, as a guard).
  static constexpr std::size_t buffer_size = 16384;

  ArchiveOutput() : buffer_(buffer_size + 1) {}

  // Takes the open output file; writes start at its current position.
  void attach(platform::File *file);
  platform::File *file() const { return file_; }

  // Writes go to the caller's buffer of `capacity` bytes instead of a file,
  // from its start; a write that does not fit fails (and the failure sticks).
  void attach_memory(void *buffer, uint32_t capacity);
  bool to_memory() const { return memory_ != nullptr; }

  // Appends bytes; false once any write to the file has failed (the error is
  // sticky, so a caller may check once after several writes).
  bool write(const void *data, std::size_t size);
  bool failed() const { return failed_; }

  // Offset of the next byte written, from the start of the file.
  uint64_t offset() const { return offset_; }

  // Repositions for rewriting bytes already written; false when the output
  // cannot seek (or seeking was switched off) or the seek failed.
  bool seek(uint64_t offset);

  enum class Rewrite { done, cannot_seek, write_failed, seek_back_failed };
  // Overwrites `size` bytes written earlier at `offset` and continues at the
  // end: in the buffer when they are still there, else through the file.
  // cannot_seek leaves the output as it was.
  Rewrite rewrite(uint64_t offset, const void *data, std::size_t size);

  // Pushes the buffered bytes to the file; false when that failed.
  bool flush();

  // Everything written since attach() while all of it is still in the
  // buffer, none passed to the file yet; empty otherwise.
  std::span<const unsigned char> buffered_since_attach() const;

  // For outputs that cannot be repositioned (and tests of that case). The
  // memory output can always rewrite what it holds.
  void set_seekable(bool seekable) { seekable_ = seekable; }
  bool seekable() const { return memory_ != nullptr || seekable_; }

 private:
  platform::File *file_ = nullptr;
  unsigned char *memory_ = nullptr;
  uint32_t memory_capacity_ = 0;
  std::vector<unsigned char> buffer_;
  std::size_t used_ = 0;
  uint64_t offset_ = 0;
  uint64_t attached_at_ = 0;
  bool failed_ = false;
  bool seekable_ = true;
};

}  // namespace torvik32

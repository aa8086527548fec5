// Buffered writing of the archive output with a sticky failure flag.
#include "archive_output.h"

#include <cstring>

namespace torvik32 {

// Clears any memory target so writes go to `file`; a null file leaves the output unable to write
// until attached again.
void ArchiveOutput::attach(platform::File *file) {
  memory_ = nullptr;
  memory_capacity_ = 0;
  file_ = file;
  used_ = 0;
  failed_ = false;
  int64_t at = file ? file->tell() : 0;
  // A negative `tell()` result counts as position 0, so offsets stay unsigned and start at the
  // file's current position.
  offset_ = at > 0 ? static_cast<uint64_t>(at) : 0;
  // Recorded so `buffered_since_attach` can tell whether any byte has already been passed to the
  // file.
  attached_at_ = offset_;
}

std::span<const unsigned char> ArchiveOutput::buffered_since_attach() const {
  // `offset_ - used_` is the file offset of the first buffered byte, and it equals `attached_at_`
  // only while nothing has been flushed. Example: attached at 100 with 50 bytes written gives 150
  // - 50 = 100, so the span is returned; after a flush it is 150 - 0 = 150, so the result is
  // empty.
  if (failed_ || offset_ - used_ != attached_at_) return {};
  return {buffer_.data(), used_};
}

void ArchiveOutput::attach_memory(void *buffer, uint32_t capacity) {
  file_ = nullptr;
  memory_ = static_cast<unsigned char *>(buffer);
  memory_capacity_ = capacity;
  used_ = 0;
  offset_ = 0;
  failed_ = false;
}

bool ArchiveOutput::flush() {
  // Memory output has nothing buffered, so only the sticky flag decides.
  if (memory_) return !failed_;
  if (failed_ || !file_) return !failed_ && file_;
  if (used_ == 0) return true;
  if (!platform::succeeded(file_->write(buffer_.data(), used_))) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool ArchiveOutput::write(const void *data, std::size_t size) {
  if (memory_) {
    // With capacity 10 and 8 bytes already written, a 3-byte write fails and every later write
    // fails too.
    if (failed_ || size > memory_capacity_ - offset_) {
      failed_ = true;
      return false;
    }
    if (size) std::memcpy(memory_ + offset_, data, size);
    offset_ += size;
    return true;
  }
  if (failed_ || !file_) return false;
  auto bytes = static_cast<const unsigned char *>(data);
  // Advanced by the whole size up front: each path below either takes every byte or sets the
  // sticky failure.
  offset_ += size;
  while (size > 0) {
    if (used_ == buffer_size && !flush()) return false;
    // A direct write is taken only on an empty buffer, so buffered bytes never fall behind later
    // ones.
    if (used_ == 0 && size >= buffer_size) {
      // Large blocks go straight to the file instead of through the buffer.
      if (!platform::succeeded(file_->write(bytes, size))) failed_ = true;
      return !failed_;
    }
    std::size_t n = std::min(size, buffer_size - used_);
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
    bytes += n;
    size -= n;
  }
  return true;
}

bool ArchiveOutput::seek(uint64_t offset) {
  if (!seekable_ || failed_ || !file_) return false;
  if (!flush()) return false;
  if (!platform::succeeded(file_->seek(static_cast<int64_t>(offset)))) return false;
  offset_ = offset;
  return true;
}

ArchiveOutput::Rewrite ArchiveOutput::rewrite(uint64_t offset, const void *data, std::size_t size) {
  if (memory_) {
    // Only bytes already written are rewritten; the buffer holds all of them.
    if (failed_ || offset + size > offset_) return Rewrite::write_failed;
    std::memcpy(memory_ + offset, data, size);
    return Rewrite::done;
  }
  if (!seekable_ || !file_ || failed_) return Rewrite::cannot_seek;
  uint64_t buffered_from = offset_ - used_;
  // The range lies entirely in the unflushed buffer, so it is patched there without any seek.
  if (offset >= buffered_from && offset + size <= offset_) {
    std::memcpy(buffer_.data() + (offset - buffered_from), data, size);
    return Rewrite::done;
  }
  // Flushing leaves the file at `offset_`; this end is where writing must continue afterwards.
  uint64_t end = offset_;
  if (!flush()) return Rewrite::write_failed;
  if (!platform::succeeded(file_->seek(static_cast<int64_t>(offset)))) return Rewrite::cannot_seek;
  if (!platform::succeeded(file_->write(data, size))) {
    failed_ = true;
    return Rewrite::write_failed;
  }
  // Appends at a wrong position would corrupt the archive, so a failed return seek makes the
  // failure sticky.
  if (!platform::succeeded(file_->seek(static_cast<int64_t>(end)))) {
    failed_ = true;
    return Rewrite::seek_back_failed;
  }
  return Rewrite::done;
}

}  // namespace torvik32

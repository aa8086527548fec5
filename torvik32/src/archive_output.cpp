// Buffered writing of the archive output with a sticky failure flag.
#include "archive_output.h"

#include <cstring>

namespace torvik32 {

void ArchiveOutput::attach(platform::File *file) {
  file_ = file;
  used_ = 0;
  failed_ = false;
  int64_t at = file ? file->tell() : 0;
  offset_ = at > 0 ? static_cast<uint64_t>(at) : 0;
  attached_at_ = offset_;
}

std::span<const unsigned char> ArchiveOutput::buffered_since_attach() const {
  if (failed_ || offset_ - used_ != attached_at_) return {};
  return {buffer_.data(), used_};
}

bool ArchiveOutput::flush() {
  if (failed_ || !file_) return !failed_ && file_;
  if (used_ == 0) return true;
  if (!platform::succeeded(file_->write(buffer_.data(), used_))) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool ArchiveOutput::write(const void *data, std::size_t size) {
  if (failed_ || !file_) return false;
  auto bytes = static_cast<const unsigned char *>(data);
  offset_ += size;
  while (size > 0) {
    if (used_ == buffer_size && !flush()) return false;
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
  if (!seekable_ || !file_ || failed_) return Rewrite::cannot_seek;
  uint64_t buffered_from = offset_ - used_;
  if (offset >= buffered_from && offset + size <= offset_) {
    std::memcpy(buffer_.data() + (offset - buffered_from), data, size);
    return Rewrite::done;
  }
  uint64_t end = offset_;
  if (!flush()) return Rewrite::write_failed;
  if (!platform::succeeded(file_->seek(static_cast<int64_t>(offset)))) return Rewrite::cannot_seek;
  if (!platform::succeeded(file_->write(data, size))) {
    failed_ = true;
    return Rewrite::write_failed;
  }
  if (!platform::succeeded(file_->seek(static_cast<int64_t>(end)))) {
    failed_ = true;
    return Rewrite::seek_back_failed;
  }
  return Rewrite::done;
}

}  // namespace torvik32

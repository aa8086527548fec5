// Bit output of the Deflate encoder: byte alignment, stored-data copies and the
// hand-over of the output buffer to the archive writer.
#include "bit_writer.h"

namespace torvik32 {

void BitWriter::start(const DeflateWriter *write) {
  accumulator_ = 0;
  pending_ = 0;
  fill_ = 0;
  written_ = 0;
  write_ = write;
}

void BitWriter::align_output() {
  drain();
  if (pending_ != 0) {
    buffer_[fill_++] = static_cast<uint8_t>(accumulator_);
  }
  accumulator_ = 0;
  pending_ = 0;
  flush_output_buffer();
}

void BitWriter::copy_stored_data(const uint8_t *bytes, std::size_t length, bool with_header) {
  align_output();
  if (with_header) {
    const uint32_t len = static_cast<uint32_t>(length) & 0xFFFF;
    put_bits(len | ((~len & 0xFFFF) << 16), 32);
  }
  flush_output_buffer();
  if (length != 0) {
    (*write_)(bytes, length);
    written_ += length;
  }
}

void BitWriter::flush_output_buffer() {
  if (fill_ == 0) return;
  // The count is cleared first: if the writer throws, the entry is over and the
  // next one starts with an empty buffer anyway.
  const std::size_t count = fill_;
  fill_ = 0;
  (*write_)(buffer_, count);
  written_ += count;
}

unsigned reverse_bits(unsigned code, unsigned length) {
  unsigned result = 0;
  for (unsigned i = 0; i < length; ++i) {
    result = (result << 1) | (code & 1);
    code >>= 1;
  }
  return result;
}

}  // namespace torvik32

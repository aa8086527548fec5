// Bit output of the Deflate encoder: packs codes least significant bit first into
// a one-kilobyte output buffer and hands each full buffer to the archive writer.
// A 64-bit accumulator lets a whole match (length and distance) go in at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "deflate_encoder.h"

namespace torvik32 {

class BitWriter {
 public:
  // How much output is gathered before the archive writer gets it.
  static constexpr std::size_t buffer_size = 1024;

  // Starts an entry's output: empty accumulator and buffer, nothing written yet.
  void start(const DeflateWriter *write);

  // Appends the `length` low bits of `value` (the higher bits must be clear).
  // Without a `drain` in between, the appended lengths may add up to 56 bits.
  void append(uint64_t value, unsigned length) {
    accumulator_ |= value << pending_;
    pending_ += length;
  }

  // Moves the complete bytes of the accumulator into the buffer and hands a full
  // buffer to the archive writer. At most 7 bits stay pending.
  void drain() {
    // The buffer keeps 8 spare bytes past its size, so the whole accumulator can
    // be stored and only the complete bytes counted.
    uint64_t word = accumulator_;
    std::memcpy(buffer_ + fill_, &word, sizeof word);
    const unsigned bytes = pending_ >> 3;
    fill_ += bytes;
    accumulator_ >>= bytes * 8;  // at most 56: fewer than 64 bits are ever pending
    pending_ &= 7;
    if (fill_ >= buffer_size) flush_output_buffer();
  }

  // `put_bits`: append then drain; for anything outside the symbol loop.
  void put_bits(uint64_t value, unsigned length) {
    append(value, length);
    drain();
  }

  // Writes out the pending bits padded with zeros to a byte boundary, and hands
  // the buffer to the archive writer.
  void align_output();

  // `copy_stored_data`: aligns, with `with_header` appends LEN and its one's
  // complement NLEN (16 bits each, low byte first), flushes, then hands the bytes
  // themselves to the archive writer. `length` must fit in 16 bits when a header
  // is written.
  void copy_stored_data(const uint8_t *bytes, std::size_t length, bool with_header);

  // Hands the buffered bytes to the archive writer.
  void flush_output_buffer();

  // Bytes handed to the archive writer so far in this entry.
  uint64_t bytes_written() const { return written_; }

 private:
  uint64_t accumulator_ = 0;
  unsigned pending_ = 0;
  std::size_t fill_ = 0;
  uint64_t written_ = 0;
  const DeflateWriter *write_ = nullptr;
  uint8_t buffer_[buffer_size + 16] = {};
};

// `reverse_bits`: the low `length` bits of `code` in reverse order; Deflate sends
// Huffman codes starting with their most significant bit.
unsigned reverse_bits(unsigned code, unsigned length);

}  // namespace torvik32

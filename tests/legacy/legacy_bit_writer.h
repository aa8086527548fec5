// The bit output of the test encoders for the legacy methods: values least
// significant bit first, bytes filled from their low bit, as both methods read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace legacy_test {

class LsbBitWriter {
 public:
  // The low `count` bits of `value`, lowest first.
  void bits(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void byte(std::uint8_t value) { bits(value, 8); }
  std::size_t bit_count() const { return count_; }
  // The bytes written, the last one padded with zero bits.
  std::vector<std::uint8_t> finish() const { return bytes_; }

  void put(unsigned bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (bit << (count_ % 8)));
    ++count_;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};

}  // namespace legacy_test

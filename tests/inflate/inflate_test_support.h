// Helpers for the inflate tests: an input over a byte vector served in spans of
// a chosen size, an output that records every hand-out, zlib's raw deflate as
// the maker of valid streams, and a bit writer for crafted invalid ones.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "methods/inflate.h"

namespace inflate_test {

using Bytes = std::vector<std::uint8_t>;

// Serves `data` in spans of at most `span_size` bytes and keeps the entry's
// remaining count as the archive reader would.
class VectorInput : public untorvik32::DecoderInput {
 public:
  explicit VectorInput(const Bytes &data, std::size_t span_size = 65536)
      : data_(data), span_size_(span_size == 0 ? 1 : span_size) {}

  std::span<const std::uint8_t> refill() override {
    ++refills_;
    const std::size_t size = std::min(span_size_, data_.size() - position_);
    std::span<const std::uint8_t> span(data_.data() + position_, size);
    position_ += size;
    return span;
  }
  void give_back(std::size_t count) override {
    ++give_backs_;
    if (count > position_) throw std::logic_error("gave back more than was taken");
    position_ -= count;
  }

  std::size_t consumed() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }
  int give_backs() const { return give_backs_; }
  int refills() const { return refills_; }

 private:
  const Bytes &data_;
  std::size_t span_size_;
  std::size_t position_ = 0;
  int give_backs_ = 0;
  int refills_ = 0;
};

class RecordingOutput : public untorvik32::DecoderOutput {
 public:
  void hand_out(std::span<const std::uint8_t> bytes, std::uint64_t total) override {
    sizes.push_back(bytes.size());
    totals.push_back(total);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  Bytes data;
  std::vector<std::size_t> sizes;
  std::vector<std::uint64_t> totals;
};

struct InflateRun {
  std::int16_t result;
  Bytes data;
  std::vector<std::size_t> sizes;
  std::vector<std::uint64_t> totals;
  std::size_t consumed;
};

// One entry through inflate_entry with its own window and cache.
inline InflateRun run_inflate(const Bytes &stream, std::size_t span_size = 65536) {
  std::vector<std::uint8_t> window(untorvik32::inflate_window_size);
  untorvik32::FixedTableCache cache;
  VectorInput input(stream, span_size);
  RecordingOutput output;
  const std::int16_t result = untorvik32::inflate_entry(input, output, window, cache);
  return {result, std::move(output.data), std::move(output.sizes), std::move(output.totals), input.consumed()};
}

// Raw Deflate (no header) made by zlib.
inline Bytes zlib_deflate(const Bytes &data, int level, int strategy = Z_DEFAULT_STRATEGY, int mem_level = 8) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, mem_level, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
  z.next_in = const_cast<Bytef *>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

// Deflate bits, least significant first; Huffman codes go in most significant bit first.
class BitWriter {
 public:
  BitWriter &bits(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }
  BitWriter &code(std::uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) put((code >> i) & 1);
    return *this;
  }
  BitWriter &align() {
    while (count_ % 8 != 0) put(0);
    return *this;
  }
  BitWriter &byte(std::uint8_t value) { return bits(value, 8); }
  // A literal/length symbol with the fixed code.
  BitWriter &fixed_symbol(unsigned symbol) {
    if (symbol < 144) return code(0x30 + symbol, 8);
    if (symbol < 256) return code(0x190 + symbol - 144, 9);
    if (symbol < 280) return code(symbol - 256, 7);
    return code(0xC0 + symbol - 280, 8);
  }
  Bytes finish() const { return bytes_; }
  std::size_t bit_count() const { return count_; }

 private:
  void put(unsigned bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(bit << (count_ % 8));
    ++count_;
  }
  Bytes bytes_;
  std::size_t count_ = 0;
};

inline Bytes random_bytes(std::size_t size, std::uint32_t seed, unsigned alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto &b : out) b = static_cast<std::uint8_t>(rng() % alphabet);
  return out;
}

}  // namespace inflate_test

namespace inflate_test {

// Canonical codes for a set of code lengths 0..16 (codes of one length rise with the symbol).
inline std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t> &lengths) {
  unsigned counts[17] = {};
  for (auto length : lengths) ++counts[length];
  counts[0] = 0;
  std::uint32_t next[17] = {};
  std::uint32_t code = 0;
  for (unsigned length = 1; length < 17; ++length) {
    code = (code + counts[length - 1]) << 1;
    next[length] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol] != 0) codes[symbol] = next[lengths[symbol]]++;
  return codes;
}

// A dynamic block header whose code-length code gives symbols 0..15 four bits
// each (a complete set), so every length is written as it stands.
inline void write_dynamic_header(BitWriter &writer, bool last, const std::vector<std::uint8_t> &litlen_lengths,
                                 const std::vector<std::uint8_t> &distance_lengths) {
  writer.bits(last ? 1 : 0, 1).bits(2, 2);
  writer.bits(static_cast<std::uint32_t>(litlen_lengths.size() - 257), 5);
  writer.bits(static_cast<std::uint32_t>(distance_lengths.size() - 1), 5);
  writer.bits(19 - 4, 4);
  static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (unsigned symbol : order) writer.bits(symbol < 16 ? 4 : 0, 3);
  for (auto length : litlen_lengths) writer.code(length, 4);
  for (auto length : distance_lengths) writer.code(length, 4);
}

// Writes symbols with codes from the lengths given.
struct DynamicCodes {
  DynamicCodes(const std::vector<std::uint8_t> &litlen, const std::vector<std::uint8_t> &distance)
      : litlen_lengths(litlen), distance_lengths(distance), litlen_codes(canonical_codes(litlen)),
        distance_codes(canonical_codes(distance)) {}
  void symbol(BitWriter &writer, unsigned symbol) const {
    writer.code(litlen_codes.at(symbol), litlen_lengths.at(symbol));
  }
  void distance(BitWriter &writer, unsigned symbol) const {
    writer.code(distance_codes.at(symbol), distance_lengths.at(symbol));
  }
  std::vector<std::uint8_t> litlen_lengths, distance_lengths;
  std::vector<std::uint32_t> litlen_codes, distance_codes;
};

}  // namespace inflate_test

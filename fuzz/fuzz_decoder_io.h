// Both ends of a decoder fuzz run: the compressed bytes handed out in spans of
// a chosen size the way the archive reader hands out its buffer, and the
// decoded bytes checked as they come out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "methods/decoder_streams.h"

class SpanInput : public untorvik32::DecoderInput {
 public:
  SpanInput(const std::uint8_t *data, std::size_t size, std::size_t span) : data_(data), size_(size), span_(span) {}
  std::span<const std::uint8_t> refill() override {
    const std::size_t take = std::min(span_, size_ - position_);
    // A fresh copy per span, so reading past a span shows up under the sanitizer.
    chunk_.assign(data_ + position_, data_ + position_ + take);
    position_ += take;
    return {chunk_.data(), chunk_.size()};
  }
  void give_back(std::size_t count) override {
    if (count > position_) std::abort();
    position_ -= count;
  }
  std::size_t consumed() const { return position_; }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t span_;
  std::size_t position_ = 0;
  std::vector<std::uint8_t> chunk_;
};

// Thrown by CheckingOutput past its limit: the run is given up, not failed.
struct OutputLimit : std::runtime_error {
  OutputLimit() : std::runtime_error("output limit") {}
};

// Checks every hand-out: pieces of `piece_size` bytes but the last, which may
// be short (and ends the entry), and totals that run on. Keeps the bytes when
// `keep`; otherwise gives up with OutputLimit past `limit` bytes (0: none).
class CheckingOutput : public untorvik32::DecoderOutput {
 public:
  explicit CheckingOutput(std::size_t piece_size, bool keep = true, std::uint64_t limit = 0)
      : piece_size_(piece_size), keep_(keep), limit_(limit) {}
  void hand_out(std::span<const std::uint8_t> bytes, std::uint64_t total) override {
    if (short_seen_ || bytes.size() > piece_size_) std::abort();
    if (bytes.size() < piece_size_) short_seen_ = true;
    size_ += bytes.size();
    if (total != size_) std::abort();
    if (keep_) data.insert(data.end(), bytes.begin(), bytes.end());
    else if (limit_ != 0 && size_ > limit_) throw OutputLimit();
  }
  std::vector<std::uint8_t> data;
  std::uint64_t size() const { return size_; }
  // True once the short last piece came out.
  bool finished() const { return short_seen_; }

 private:
  std::size_t piece_size_;
  bool keep_;
  std::uint64_t limit_;
  bool short_seen_ = false;
  std::uint64_t size_ = 0;
};

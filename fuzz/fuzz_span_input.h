// The compressed bytes of a decoder fuzz run, handed out in spans of a chosen
// size the way the archive reader hands out its buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "inflate.h"

class SpanInput : public untorvik32::InflateInput {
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

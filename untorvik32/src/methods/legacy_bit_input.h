// The bit input of the legacy decoders: a 64-bit accumulator fed in bulk from
// an entry's compressed bytes, least significant bit first, that knows how
// many of its bits are real data and how many bytes it has taken.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "decoder_streams.h"

namespace untorvik32 {

class LegacyBitInput {
 public:
  explicit LegacyBitInput(DecoderInput &input) : input_(input) {}

  // Tops the accumulator up to at least 57 bits while input lasts. Past the
  // end of the input, with `pad` 0xFF bytes are added instead, else nothing.
  void refill(bool pad) {
    if (count_ > 56) return;
    if (in_end_ - in_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in_, 8);
      // Bits above count_ may end up holding copies of the next bytes; they
      // are the same values that will be added there later.
      bits_ |= word << count_;
      const unsigned taken = (63 - count_) >> 3;
      in_ += taken;
      real_taken_ += taken;
      count_ += 8 * taken;
      return;
    }
    refill_slow(pad);
  }

  std::uint64_t bits() const { return bits_; }
  unsigned count() const { return count_; }

  void drop(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  // The low `n` bits (n <= 32), dropped.
  std::uint32_t take(unsigned n) {
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    drop(n);
    return value;
  }
  // Like take, for a code that may reach above the bits held (they read as 0).
  std::uint32_t take_short(unsigned n) {
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    bits_ >>= n;
    count_ = count_ > n ? count_ - n : 0;
    return value;
  }

  // Bits taken from the accumulator so far, padding included.
  std::uint64_t consumed_bits() const { return 8 * (real_taken_ + padding_taken_) - count_; }
  // True when the bits taken reach past the end of the input.
  bool past_end() const { return consumed_bits() > 8 * real_taken_; }

  // Tells the input how many of the bytes taken from it are not reached by
  // the bits consumed so far (before every hand-out).
  void report_unused() { input_.note_unused(static_cast<std::size_t>(unused())); }

  // Gives the bytes taken from the input but not reached by consumed bits back
  // to the input (once, when decoding ends).
  void give_back_unused() {
    const std::uint64_t count = unused();
    in_ = in_end_;
    input_.give_back(static_cast<std::size_t>(count));
  }

 private:
  // Bytes taken from the input that no consumed bit reaches.
  std::uint64_t unused() const {
    const std::uint64_t used = (consumed_bits() + 7) / 8;
    std::uint64_t count = static_cast<std::uint64_t>(in_end_ - in_);
    if (real_taken_ > used) count += real_taken_ - used;
    return count;
  }

  void refill_slow(bool pad) {
    while (count_ <= 56) {
      if (in_ == in_end_) {
        if (!input_done_) {
          const std::span<const std::uint8_t> more = input_.refill();
          if (!more.empty()) {
            in_ = more.data();
            in_end_ = more.data() + more.size();
            continue;
          }
          input_done_ = true;
        }
        if (!pad) return;
        bits_ |= std::uint64_t{0xFF} << count_;
        count_ += 8;
        ++padding_taken_;
        continue;
      }
      bits_ |= std::uint64_t{*in_++} << count_;
      count_ += 8;
      ++real_taken_;
    }
  }

  DecoderInput &input_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
  std::uint64_t real_taken_ = 0;
  std::uint64_t padding_taken_ = 0;
  const std::uint8_t *in_ = nullptr;
  const std::uint8_t *in_end_ = nullptr;
  bool input_done_ = false;
};

}  // namespace untorvik32

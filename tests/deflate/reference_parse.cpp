// A plain model of the match finder for the tests: one previous link per window
// position, byte-by-byte comparison, and the block-end rules of the block coder.
#include "reference_parse.h"

#include <algorithm>
#include <cstring>

namespace torvik32::testing {

namespace {

constexpr unsigned W = 32768;
constexpr unsigned min_lookahead = 262;
constexpr unsigned max_dist = W - min_lookahead;

struct Config {
  unsigned good, lazy, nice, chain;
};
// Indexed by level; good, lazy, nice and chain limit the match search in longest, run_greedy and
// run_lazy.
constexpr Config configs[4] = {{0, 0, 0, 0}, {4, 6, 32, 32}, {8, 16, 128, 128}, {32, 258, 258, 4096}};

constexpr uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Each code covers 2^extra distances from its base: distance 5 passes codes 0..3 (bases 1..4) and
// lands in code 4, which covers 5..6.
unsigned distance_code_of(unsigned distance) {
  unsigned base = 1;
  for (unsigned code = 0; code < 30; ++code) {
    const unsigned next = base + (1u << distance_extra[code]);
    if (distance < next) return code;
    base = next;
  }
  return 29;
}

class Model {
 public:
  Model(const std::vector<uint8_t> &input, int level)
      : input_(input), window_(2 * W + 1024, 0), prev_(W, 0), head_(W, 0), config_(configs[level]) {}

  // The last block is pushed even when empty, so empty input yields one empty block.
  std::vector<std::vector<DecodedSymbol>> run(bool greedy) {
    lookahead_ = read(0, W);
    if (lookahead_ == 0) {
      eof_ = true;
    } else {
      while (lookahead_ < min_lookahead && !eof_) fill();
      // Seeds the rolling hash with the first two bytes so the first insert adds the third.
      hash_ = window_[0];
      hash_ = ((hash_ << 5) ^ window_[1]) & 0x7FFF;
    }
    if (greedy) {
      run_greedy();
    } else {
      run_lazy();
    }
    blocks_.push_back(block_);
    return blocks_;
  }

 private:
  unsigned read(unsigned at, unsigned length) {
    const std::size_t n = std::min<std::size_t>(length, input_.size() - in_);
    std::memcpy(window_.data() + at, input_.data() + in_, n);
    in_ += n;
    return static_cast<unsigned>(n);
  }

  void fill() {
    // Free room above the lookahead in the two-window buffer.
    unsigned more = (2 * W - lookahead_ - position_) & 0xFFFF;
    if (more == 0xFFFF) {
      more = 0xFFFE;
    } else if (position_ >= W + max_dist) {
      std::memmove(window_.data(), window_.data() + W, W);
      match_start_ -= W;
      position_ -= W;
      block_start_ -= W;
      for (auto &v : head_) v = v >= W ? v - W : 0;
      for (auto &v : prev_) v = v >= W ? v - W : 0;
      more += W;
    }
    const unsigned n = read(position_ + lookahead_, more);
    if (n == 0) {
      eof_ = true;
    } else {
      lookahead_ += n;
    }
  }

  // Rolling hash of the three bytes at p: each step shifts 5 bits and masks to 15, so older bytes
  // fade out. Returns the last position with the same hash and links p to it through prev_.
  unsigned insert(unsigned p) {
    hash_ = ((hash_ << 5) ^ window_[p + 2]) & 0x7FFF;
    const unsigned head = head_[hash_];
    prev_[p & (W - 1)] = static_cast<uint16_t>(head);
    head_[hash_] = static_cast<uint16_t>(p);
    return head;
  }

  unsigned longest(unsigned candidate) {
    unsigned chain = config_.chain;
    // Already holding a match of at least good length quarters the chain: 128 becomes 32 at level
    // 2.
    if (prev_length_ >= config_.good) chain >>= 2;
    const unsigned limit = position_ > max_dist ? position_ - max_dist : 0;
    // Like the encoder, compares only bytes that were read.
    const unsigned max_length = std::min(258u, lookahead_);
    // Only matches strictly longer than prev_length_ count; with none, the result is prev_length_
    // and match_start_ keeps its old value.
    unsigned best = prev_length_;
    do {
      unsigned length = 0;
      while (length < max_length && window_[candidate + length] == window_[position_ + length]) ++length;
      if (length > best) {
        match_start_ = candidate;
        best = length;
        if (length >= config_.nice) break;
      }
    } while ((candidate = prev_[candidate & (W - 1)]) > limit && --chain != 0);
    return best;
  }

  // distance 0 means value is a literal byte, otherwise value is the match length minus 3; returns
  // true when the block should end.
  bool tally(unsigned distance, unsigned value) {
    DecodedSymbol symbol;
    if (distance == 0) {
      symbol.literal = static_cast<uint16_t>(value);
    } else {
      symbol.length = static_cast<uint16_t>(value + 3);
      symbol.distance = static_cast<uint16_t>(distance);
      ++matches_;
      ++distance_freq_[distance_code_of(distance)];
    }
    block_.push_back(symbol);
    const unsigned count = static_cast<unsigned>(block_.size());
    // Every 4096 symbols, estimates the coded bytes at 8 bits per symbol plus 5 + extra bits per
    // distance; fewer matches than half the symbols and an estimate under half the input bytes
    // covered end the block early.
    if (count % 4096 == 0) {
      uint64_t estimate = uint64_t{count} * 8;
      for (unsigned c = 0; c < 30; ++c) estimate += uint64_t{distance_freq_[c]} * (5 + distance_extra[c]);
      estimate >>= 3;
      const long long in = static_cast<long long>(position_) - block_start_;
      if (matches_ < count / 2 && static_cast<long long>(estimate) < in / 2) return true;
    }
    // Hard caps on symbols and matches per block.
    return count == 32767 || matches_ == 32768;
  }

  void flush() {
    blocks_.push_back(block_);
    block_.clear();
    matches_ = 0;
    std::fill(std::begin(distance_freq_), std::end(distance_freq_), 0u);
    block_start_ = position_;
  }

  void run_greedy() {
    // Held at 2 so longest reports only matches of 3 or more.
    prev_length_ = 2;
    unsigned length = 0;
    while (lookahead_ != 0) {
      const unsigned head = insert(position_);
      if (head != 0 && position_ - head <= max_dist) length = std::min(longest(head), lookahead_);
      bool end;
      if (length >= 3) {
        end = tally(position_ - match_start_, length - 3);
        lookahead_ -= length;
        // Short matches insert every covered position; longer ones skip insertion and reseed the
        // hash at the new position.
        if (length <= config_.lazy) {
          for (unsigned i = 1; i < length; ++i) insert(++position_);
          ++position_;
        } else {
          position_ += length;
          hash_ = window_[position_];
          hash_ = ((hash_ << 5) ^ window_[position_ + 1]) & 0x7FFF;
        }
        length = 0;
      } else {
        end = tally(0, window_[position_]);
        --lookahead_;
        ++position_;
      }
      if (end) flush();
      while (lookahead_ < min_lookahead && !eof_) fill();
    }
  }

  // The match found at one position is held while the next position is searched, and emitted only
  // if the new one is not longer; otherwise the held byte goes out as a literal.
  void run_lazy() {
    unsigned length = 2;
    bool pending = false;
    while (lookahead_ != 0) {
      const unsigned head = insert(position_);
      prev_length_ = length;
      const unsigned prev_match = match_start_;
      length = 2;
      if (head != 0 && prev_length_ < config_.lazy && position_ - head <= max_dist) {
        length = std::min(longest(head), lookahead_);
        // A three-byte match more than 4096 back is dropped.
        if (length == 3 && position_ - match_start_ > 4096) length = 2;
      }
      if (prev_length_ >= 3 && length <= prev_length_) {
        const bool end = tally(position_ - 1 - prev_match, prev_length_ - 3);
        // One byte of the held match was consumed when it was found, hence minus 1. With
        // prev_length_ 5, three more positions are inserted and position_ ends just past the
        // match.
        lookahead_ -= prev_length_ - 1;
        for (unsigned i = 2; i < prev_length_; ++i) insert(++position_);
        ++position_;
        pending = false;
        length = 2;
        if (end) flush();
      } else if (pending) {
        if (tally(0, window_[position_ - 1])) flush();
        ++position_;
        --lookahead_;
      } else {
        pending = true;
        ++position_;
        --lookahead_;
      }
      while (lookahead_ < min_lookahead && !eof_) fill();
    }
    // Emits the byte still held at end of input; run pushes the final block.
    if (pending) tally(0, window_[position_ - 1]);
  }

  const std::vector<uint8_t> &input_;
  std::size_t in_ = 0;
  std::vector<uint8_t> window_;
  std::vector<unsigned> prev_;
  std::vector<unsigned> head_;
  Config config_;
  unsigned position_ = 0, lookahead_ = 0, match_start_ = 0, prev_length_ = 2, hash_ = 0;
  long long block_start_ = 0;
  bool eof_ = false;
  std::vector<DecodedSymbol> block_;
  unsigned matches_ = 0;
  unsigned distance_freq_[30] = {};
  std::vector<std::vector<DecodedSymbol>> blocks_;
};

}  // namespace

std::vector<std::vector<DecodedSymbol>> reference_parse(const std::vector<uint8_t> &input, int level) {
  Model model(input, level);
  // Level 1 parses greedily, every other level lazily.
  return model.run(level == 1);
}

}  // namespace torvik32::testing

// The Deflate match finder: window refills and slides, the hash-chain search and
// the greedy (level 1) and lazy (levels 2 and 3) match loops.
#include "match_finder.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace torvik32 {

namespace {

inline uint16_t load16(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint64_t load64(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Length of the common prefix of `a` and `b`, at most `limit`; compares eight
// bytes at a time and may read up to seven bytes past `a + limit`.
inline unsigned common_length(const uint8_t *a, const uint8_t *b, unsigned limit) {
  unsigned length = 0;
  while (length < limit) {
    const uint64_t difference = load64(a + length) ^ load64(b + length);
    if (difference != 0) {
      length += static_cast<unsigned>(__builtin_ctzll(difference)) >> 3;
      return std::min(length, limit);
    }
    length += 8;
  }
  return limit;
}

}  // namespace

MatchFinder::MatchFinder() {
  std::memset(window_, 0, sizeof window_);
  // Inserting a string copies links from its chain head even when there is none
  // (position 0); they are never followed, but should not be indeterminate.
  std::memset(links_, 0, sizeof links_);
}

uint32_t MatchFinder::read_input(uint8_t *buffer, uint32_t length) {
  const int32_t count = (*read_)(buffer, length);
  // A read error counts as the end of the entry's input.
  if (count <= 0) return 0;
  const uint32_t placed = std::min(static_cast<uint32_t>(count), length);
  input_size_ += placed;
  return placed;
}

void MatchFinder::init_match_finder(int level, uint16_t *flags, const DeflateReader *read) {
  read_ = read;
  end_of_input_ = false;
  input_size_ = 0;
  std::fill(std::begin(head_), std::end(head_), uint16_t{0});
  config_ = level_config[level];
  if (level == 1) *flags |= 4;
  if (level == 3) *flags |= 2;
  position_ = 0;
  block_start_ = 0;
  match_start_ = 0;
  previous_length_ = min_match - 1;
  hash_ = 0;
  lookahead_ = read_input(window_, window_size);
  if (lookahead_ == 0) {
    end_of_input_ = true;
    return;
  }
  while (lookahead_ < min_lookahead && !end_of_input_) refill_window();
  hash_ = window_[0];
  hash_ = ((hash_ << hash_shift) ^ window_[1]) & hash_mask;
}

void MatchFinder::slide_window() {
  std::memcpy(window_, window_ + window_size, window_size);
  match_start_ -= window_size;
  position_ -= window_size;
  block_start_ -= window_size;
  // Links into the lower half are gone; 0 means no entry.
  // Written as max - W so that the compiler turns both passes into vector code.
  for (uint16_t &v : head_) v = static_cast<uint16_t>(std::max<unsigned>(v, window_size) - window_size);
  for (Link &l : links_) {
    for (uint16_t &v : l.step) v = static_cast<uint16_t>(std::max<unsigned>(v, window_size) - window_size);
  }
}

void MatchFinder::refill_window() {
  // The free space is a 16-bit count, and a read result of 0xFFFF would stand for
  // an error: a read is never asked for that many bytes.
  unsigned more = (2 * window_size - lookahead_ - position_) & 0xFFFF;
  if (more == 0xFFFF) {
    more = 0xFFFE;
  } else if (position_ >= window_size + max_distance) {
    slide_window();
    more += window_size;
  }
  if (end_of_input_) return;
  assert(more != 0);
  const uint32_t count = read_input(window_ + position_ + lookahead_, more);
  if (count == 0) {
    end_of_input_ = true;
  } else {
    lookahead_ += count;
  }
}

unsigned MatchFinder::find_longest_match(unsigned chain_head) {
  unsigned chain = config_.max_chain;
  if (previous_length_ >= config_.good_length) chain >>= 2;
  const uint8_t *scan = window_ + position_;
  unsigned best = previous_length_;
  // Only bytes that were read take part, so the result never depends on what an
  // earlier entry left in the window past the input.
  const unsigned max_length = std::min<unsigned>(max_match, lookahead_);
  if (best >= max_length) return best;
  assert(best >= 2);
  const unsigned limit = position_ > max_distance ? position_ - max_distance : 0;
  const unsigned nice = config_.nice_length;
  const uint16_t scan_start = load16(scan);
  uint16_t scan_end = load16(scan + best - 1);
  // Tries one candidate; true when the walk should stop. Quick rejection first: a
  // longer match must agree at the current best length and in its first two bytes.
  auto improves = [&](unsigned candidate) {
    const uint8_t *match = window_ + candidate;
    if (load16(match + best - 1) != scan_end || load16(match) != scan_start) return false;
    const unsigned length = 2 + common_length(scan + 2, match + 2, max_length - 2);
    if (length <= best) return false;
    match_start_ = candidate;
    best = length;
    if (length >= nice || length >= max_length) return true;
    scan_end = load16(scan + best - 1);
    return false;
  };
  unsigned candidate = chain_head;
  for (;;) {
    if (improves(candidate)) break;
    const Link link = links_[candidate & (window_size - 1)];
    // The next group of links is known now; ask for it while these are tried.
    __builtin_prefetch(&links_[link.step[3] & (window_size - 1)]);
    if (link.step[0] <= limit || --chain == 0) break;
    if (improves(link.step[0])) break;
    if (link.step[1] <= limit || --chain == 0) break;
    if (improves(link.step[1])) break;
    if (link.step[2] <= limit || --chain == 0) break;
    if (improves(link.step[2])) break;
    candidate = link.step[3];
    if (candidate <= limit || --chain == 0) break;
  }
  return best;
}

uint64_t MatchFinder::emit(BlockCoder &coder, bool last) {
  const uint8_t *data = block_start_ >= 0 ? window_ + block_start_ : nullptr;
  const uint64_t result =
      coder.emit_block(data, static_cast<uint64_t>(static_cast<int64_t>(position_) - block_start_), last);
  block_start_ = position_;
  return result;
}

uint64_t MatchFinder::deflate_greedy(BlockCoder &coder) {
  previous_length_ = min_match - 1;
  unsigned match_length = 0;
  while (lookahead_ != 0) {
    const unsigned chain_head = insert_string(position_);
    if (chain_head != 0 && position_ - chain_head <= max_distance) {
      match_length = std::min(find_longest_match(chain_head), lookahead_);
    }
    bool flush;
    if (match_length >= min_match) {
      flush = coder.tally_match(position_ - match_start_, match_length - min_match, position_, block_start_);
      lookahead_ -= match_length;
      if (match_length <= config_.lazy_length) {
        insert_strings(position_ + 1, match_length - 1);
        position_ += match_length;
        match_length = 0;
      } else {
        // Long matches are not inserted: restart the hash at the new position.
        position_ += match_length;
        match_length = 0;
        hash_ = window_[position_];
        hash_ = ((hash_ << hash_shift) ^ window_[position_ + 1]) & hash_mask;
      }
    } else {
      flush = coder.tally_literal(window_[position_], position_, block_start_);
      --lookahead_;
      ++position_;
    }
    if (flush) emit(coder, false);
    while (lookahead_ < min_lookahead && !end_of_input_) refill_window();
  }
  return emit(coder, true);
}

uint64_t MatchFinder::deflate_lazy(BlockCoder &coder) {
  unsigned match_length = min_match - 1;
  bool literal_pending = false;
  while (lookahead_ != 0) {
    const unsigned chain_head = insert_string(position_);
    previous_length_ = match_length;
    const unsigned previous_match = match_start_;
    match_length = min_match - 1;
    if (chain_head != 0 && previous_length_ < config_.lazy_length && position_ - chain_head <= max_distance) {
      match_length = std::min(find_longest_match(chain_head), lookahead_);
      if (match_length == min_match && position_ - match_start_ > too_far) match_length = min_match - 1;
    }
    if (previous_length_ >= min_match && match_length <= previous_length_) {
      // The match found at the previous position is at least as good: take it.
      const bool flush = coder.tally_match(position_ - 1 - previous_match, previous_length_ - min_match,
                                           position_, block_start_);
      lookahead_ -= previous_length_ - 1;
      insert_strings(position_ + 1, previous_length_ - 2);
      position_ += previous_length_ - 1;
      literal_pending = false;
      match_length = min_match - 1;
      if (flush) emit(coder, false);
    } else if (literal_pending) {
      if (coder.tally_literal(window_[position_ - 1], position_, block_start_)) emit(coder, false);
      ++position_;
      --lookahead_;
    } else {
      literal_pending = true;
      ++position_;
      --lookahead_;
    }
    while (lookahead_ < min_lookahead && !end_of_input_) refill_window();
  }
  if (literal_pending) coder.tally_literal(window_[position_ - 1], position_, block_start_);
  return emit(coder, true);
}

}  // namespace torvik32

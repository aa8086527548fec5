// The Deflate match finder: keeps one entry's input in a sliding window, finds
// repeated strings along hash chains, and hands literals and matches to the block
// coder, greedily at level 1 and with one step of lazy evaluation above.
#pragma once

#include <cstdint>

#include "block_coder.h"
#include "deflate_encoder.h"

namespace torvik32 {

// `level_config`: the only differences between the levels besides the loop used.
struct LevelConfig {
  uint16_t good_length;  // previous match at least this long: chain walk cut to a quarter
  uint16_t lazy_length;  // lazy loop: no search after a match this long; greedy: longest match inserted
  uint16_t nice_length;  // a match this long ends the chain walk
  uint16_t max_chain;    // chain links followed at most
};

inline constexpr LevelConfig level_config[4] = {
    {0, 0, 0, 0},
    {4, 6, 32, 32},
    {8, 16, 128, 128},
    {32, 258, 258, 4096},
};

class MatchFinder {
 public:
  static constexpr uint32_t window_size = 32768;  // W; the window holds 2 W
  static constexpr unsigned min_match = 3;
  static constexpr unsigned max_match = 258;
  // Room kept ahead of the current position so that a whole match and the next
  // string's hash bytes are always in the window.
  static constexpr unsigned min_lookahead = max_match + min_match + 1;
  static constexpr uint32_t max_distance = window_size - min_lookahead;
  static constexpr unsigned hash_bits = 15;
  static constexpr unsigned hash_size = 1u << hash_bits;
  static constexpr unsigned hash_mask = hash_size - 1;
  static constexpr unsigned hash_shift = 5;  // three shifts push a byte out of the hash
  // A length-3 match farther than this costs more than its three literals.
  static constexpr uint32_t too_far = 4096;

  MatchFinder();

  // `init_match_finder`: starts an entry at `level` (1..3), ORs the level's flag bit
  // into `*flags` and reads the first input through `read`.
  void init_match_finder(int level, uint16_t *flags, const DeflateReader *read);

  // The match loops; each ends with the last block and returns the entry's
  // compressed size in bytes.
  uint64_t deflate_greedy(BlockCoder &coder);
  uint64_t deflate_lazy(BlockCoder &coder);

  // Bytes of input read for this entry.
  uint64_t input_size() const { return input_size_; }

 private:
  unsigned insert_string(unsigned position) {
    {
      // Asks early for the links that inserting the string two positions on will
      // copy; only a hint, so a head that changes meanwhile does no harm.
      const uint8_t *ahead = window_ + position + 2;
      const unsigned h = ((unsigned{ahead[0]} << 10) ^ (unsigned{ahead[1]} << 5) ^ ahead[2]) & hash_mask;
      __builtin_prefetch(&links_[head_[h] & (window_size - 1)]);
    }
    hash_ = ((hash_ << hash_shift) ^ window_[position + min_match - 1]) & hash_mask;
    const unsigned chain_head = head_[hash_];
    const Link &older = links_[chain_head & (window_size - 1)];
    links_[position & (window_size - 1)] = {
        {static_cast<uint16_t>(chain_head), older.step[0], older.step[1], older.step[2]}};
    head_[hash_] = static_cast<uint16_t>(position);
    return chain_head;
  }
  // Inserts the strings at `count` positions from `first` on, the same as one
  // `insert_string` each; keeps the last link in registers, so that a run of
  // equal strings does not wait on its own stores.
  void insert_strings(unsigned first, unsigned count) {
    unsigned last_hash = hash_mask + 1;
    unsigned last_position = 0;
    Link last{};
    for (unsigned position = first; position < first + count; ++position) {
      hash_ = ((hash_ << hash_shift) ^ window_[position + min_match - 1]) & hash_mask;
      Link link;
      if (hash_ == last_hash) {
        link = {{static_cast<uint16_t>(last_position), last.step[0], last.step[1], last.step[2]}};
      } else {
        const unsigned chain_head = head_[hash_];
        const Link &older = links_[chain_head & (window_size - 1)];
        link = {{static_cast<uint16_t>(chain_head), older.step[0], older.step[1], older.step[2]}};
      }
      links_[position & (window_size - 1)] = link;
      head_[hash_] = static_cast<uint16_t>(position);
      last_hash = hash_;
      last_position = position;
      last = link;
    }
  }
  unsigned find_longest_match(unsigned chain_head);
  void refill_window();
  void slide_window();
  uint32_t read_input(uint8_t *buffer, uint32_t length);
  uint64_t emit(BlockCoder &coder, bool last);

  // Past the two window halves: zeros, so that hashing the last strings of an
  // entry and comparing eight bytes at a time never leave the buffer.
  static constexpr unsigned window_padding = 512;

  uint8_t window_[2 * window_size + window_padding];
  // The previous-link table, four links deep: for window position p (modulo W)
  // the next four positions down its hash chain, as they were when p was
  // inserted. A chain walk then waits for memory once per four candidates instead
  // of once per candidate, and still visits exactly the same candidates: a link
  // can only have changed since if it lies beyond the walk's distance limit.
  struct Link {
    uint16_t step[4];
  };
  Link links_[window_size];
  uint16_t head_[hash_size];

  const DeflateReader *read_ = nullptr;
  LevelConfig config_{};
  unsigned position_ = 0;     // the string being examined
  unsigned lookahead_ = 0;    // valid bytes from the current position on
  int64_t block_start_ = 0;   // negative once slid out of the window
  unsigned hash_ = 0;
  unsigned match_start_ = 0;  // window positions wrap like the 16-bit ones they stand for
  unsigned previous_length_ = min_match - 1;
  bool end_of_input_ = false;
  uint64_t input_size_ = 0;
};

}  // namespace torvik32

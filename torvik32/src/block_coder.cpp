// The Huffman block coder of the Deflate encoder: code trees with limited depth,
// canonical codes, the run-length coded tree header, and the choice between
// stored, fixed and dynamic blocks.
#include "block_coder.h"

#include <algorithm>
#include <array>

#include "text_detection.h"

namespace torvik32 {

namespace {

using namespace deflate;

constexpr unsigned reverse_code(unsigned code, unsigned length) {
  unsigned result = 0;
  for (unsigned i = 0; i < length; ++i) {
    result = (result << 1) | (code & 1);
    code >>= 1;
  }
  return result;
}

struct FixedCodes {
  std::array<uint16_t, fixed_literal_length_leaves> literal_codes{};
  std::array<uint16_t, fixed_literal_length_leaves> literal_lengths{};
  std::array<uint16_t, distance_leaves> distance_codes{};
  std::array<uint16_t, distance_leaves> distance_lengths{};
};

// The fixed codes are canonical codes of the fixed lengths, like any other.
constexpr FixedCodes fixed_codes = [] {
  FixedCodes fixed;
  std::array<unsigned, max_code_length + 1> count{};
  for (uint8_t length : fixed_literal_length_lengths) ++count[length];
  std::array<unsigned, max_code_length + 1> next{};
  unsigned code = 0;
  for (int bits = 1; bits <= max_code_length; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int n = 0; n < fixed_literal_length_leaves; ++n) {
    const unsigned length = fixed_literal_length_lengths[n];
    fixed.literal_lengths[n] = static_cast<uint16_t>(length);
    fixed.literal_codes[n] = static_cast<uint16_t>(reverse_code(next[length]++, length));
  }
  for (int n = 0; n < distance_leaves; ++n) {
    fixed.distance_lengths[n] = fixed_distance_length;
    fixed.distance_codes[n] = static_cast<uint16_t>(reverse_code(n, fixed_distance_length));
  }
  return fixed;
}();

constexpr std::array<uint8_t, distance_leaves> fixed_distance_lengths = [] {
  std::array<uint8_t, distance_leaves> lengths{};
  lengths.fill(fixed_distance_length);
  return lengths;
}();

// Code-length codes that repeat a length or a run of zeros.
constexpr int repeat_previous = 16;  // 3..6 times, 2 extra bits
constexpr int repeat_zero_short = 17;  // 3..10 zeros, 3 extra bits
constexpr int repeat_zero_long = 18;  // 11..138 zeros, 7 extra bits

}  // namespace

BlockCoder::BlockCoder() {
  literal_tree_.max_code = 0;
  distance_tree_.max_code = 0;
  code_length_tree_.max_code = 0;
  start_block();
}

void BlockCoder::init_block_coder(uint16_t *internal_attributes, uint16_t *method, bool output_is_seekable,
                                  const DeflateWriter *write) {
  internal_attributes_ = internal_attributes;
  method_ = method;
  output_is_seekable_ = output_is_seekable;
  compressed_bits_ = 0;
  bits_.start(write);
  // A previous entry that ended by an exception may have left a block behind.
  start_block();
}

void BlockCoder::start_block() {
  std::fill_n(literal_tree_.freq, literal_length_leaves, 0u);
  std::fill_n(distance_tree_.freq, distance_leaves, 0u);
  std::fill_n(code_length_tree_.freq, code_length_leaves, 0u);
  literal_tree_.freq[end_of_block] = 1;
  dynamic_bits_ = 0;
  fixed_bits_ = 0;
  symbols_ = 0;
  matches_ = 0;
}

bool BlockCoder::early_end(uint32_t position, int64_t block_start) const {
  // A rough size of the block so far: 8 bits per symbol plus the distances. When
  // fewer than half the symbols are matches and this is under half the input, the
  // data is changing character and a fresh tree pays off.
  uint64_t estimate = static_cast<uint64_t>(symbols_) * 8;
  for (int code = 0; code < distance_leaves; ++code) {
    estimate += static_cast<uint64_t>(distance_tree_.freq[code]) * (5 + distance_extra_bits[code]);
  }
  estimate >>= 3;
  const int64_t input = static_cast<int64_t>(position) - block_start;
  return matches_ < symbols_ / 2 && static_cast<int64_t>(estimate) < input / 2;
}

BlockCoder::TreeDescriptor BlockCoder::literal_descriptor() {
  return {literal_tree_.freq, literal_tree_.dad, literal_tree_.len, literal_tree_.code, &literal_tree_.max_code,
          literal_length_leaves, max_code_length, length_extra_bits.data(), end_of_block + 1,
          fixed_literal_length_lengths.data()};
}

BlockCoder::TreeDescriptor BlockCoder::distance_descriptor() {
  return {distance_tree_.freq, distance_tree_.dad, distance_tree_.len, distance_tree_.code, &distance_tree_.max_code,
          distance_leaves, max_code_length, distance_extra_bits.data(), 0, fixed_distance_lengths.data()};
}

BlockCoder::TreeDescriptor BlockCoder::code_length_descriptor() {
  return {code_length_tree_.freq, code_length_tree_.dad, code_length_tree_.len, code_length_tree_.code,
          &code_length_tree_.max_code, code_length_leaves, max_code_length_code_length,
          code_length_extra_bits.data(), 0, nullptr};
}

void BlockCoder::sift_down(const uint32_t *freq, int k) {
  // Lower frequency first; on equal frequency the shallower subtree, which keeps
  // the tree flat.
  auto smaller = [&](int n, int m) {
    return freq[n] < freq[m] || (freq[n] == freq[m] && depth_[n] <= depth_[m]);
  };
  const int v = heap_[k];
  int j = k << 1;
  while (j <= heap_length_) {
    if (j < heap_length_ && smaller(heap_[j + 1], heap_[j])) ++j;
    if (smaller(v, heap_[j])) break;
    heap_[k] = heap_[j];
    k = j;
    j <<= 1;
  }
  heap_[k] = v;
}

void BlockCoder::build_code_tree(const TreeDescriptor &tree) {
  uint32_t *freq = tree.freq;
  heap_length_ = 0;
  heap_max_ = heap_size;
  int max_code = -1;
  for (int n = 0; n < tree.leaves; ++n) {
    if (freq[n] != 0) {
      heap_[++heap_length_] = n;
      max_code = n;
      depth_[n] = 0;
    } else {
      tree.len[n] = 0;
    }
  }
  // A code needs two leaves to exist at all: add unused ones of frequency 1.
  // They are counted below like real leaves, so their one bit is taken off here.
  while (heap_length_ < 2) {
    const int node = max_code < 2 ? ++max_code : 0;
    heap_[++heap_length_] = node;
    freq[node] = 1;
    depth_[node] = 0;
    dynamic_bits_ -= 1;
    if (tree.fixed_lengths != nullptr) fixed_bits_ -= tree.fixed_lengths[node];
  }
  *tree.max_code = max_code;

  for (int n = heap_length_ / 2; n >= 1; --n) sift_down(freq, n);

  int node = tree.leaves;
  do {
    const int n = heap_[1];
    heap_[1] = heap_[heap_length_--];
    sift_down(freq, 1);
    const int m = heap_[1];
    heap_[--heap_max_] = n;
    heap_[--heap_max_] = m;
    freq[node] = freq[n] + freq[m];
    depth_[node] = static_cast<uint8_t>(std::max(depth_[n], depth_[m]) + 1);
    tree.dad[n] = tree.dad[m] = static_cast<uint16_t>(node);
    heap_[1] = node++;
    sift_down(freq, 1);
  } while (heap_length_ >= 2);
  heap_[--heap_max_] = heap_[1];

  limit_code_lengths(tree);
  assign_codes(tree);
}

void BlockCoder::limit_code_lengths(const TreeDescriptor &tree) {
  std::fill(std::begin(length_count_), std::end(length_count_), 0);
  const int max_code = *tree.max_code;
  tree.len[heap_[heap_max_]] = 0;
  int overflow = 0;
  int h = heap_max_ + 1;
  // The tail holds the root first, then nodes in falling order of frequency, each
  // after its parent.
  for (; h < heap_size; ++h) {
    const int n = heap_[h];
    int bits = tree.len[tree.dad[n]] + 1;
    if (bits > tree.max_length) {
      bits = tree.max_length;
      ++overflow;
    }
    tree.len[n] = static_cast<uint16_t>(bits);
    if (n > max_code) continue;  // an inner node
    ++length_count_[bits];
    const int extra = n >= tree.extra_base ? tree.extra_bits[n - tree.extra_base] : 0;
    const int64_t f = tree.freq[n];
    dynamic_bits_ += f * (bits + extra);
    if (tree.fixed_lengths != nullptr) fixed_bits_ += f * (tree.fixed_lengths[n] + extra);
  }
  if (overflow == 0) return;

  // Too deep: move leaves up from the deepest levels until the lengths fit again,
  // then hand the lengths out anew, the longest to the rarest leaves.
  do {
    int bits = tree.max_length - 1;
    while (length_count_[bits] == 0) --bits;
    --length_count_[bits];
    length_count_[bits + 1] += 2;
    --length_count_[tree.max_length];
    overflow -= 2;
  } while (overflow > 0);

  for (int bits = tree.max_length; bits != 0; --bits) {
    int n = length_count_[bits];
    while (n != 0) {
      const int m = heap_[--h];
      if (m > max_code) continue;
      if (tree.len[m] != bits) {
        dynamic_bits_ += (static_cast<int64_t>(bits) - tree.len[m]) * tree.freq[m];
        tree.len[m] = static_cast<uint16_t>(bits);
      }
      --n;
    }
  }
}

void BlockCoder::assign_codes(const TreeDescriptor &tree) {
  std::array<unsigned, max_code_length + 1> next{};
  unsigned code = 0;
  for (int bits = 1; bits <= max_code_length; ++bits) {
    code = (code + length_count_[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int n = 0; n <= *tree.max_code; ++n) {
    const unsigned length = tree.len[n];
    if (length == 0) continue;
    tree.code[n] = static_cast<uint16_t>(reverse_bits(next[length]++, length));
  }
}

void BlockCoder::scan_lengths(uint16_t *len, int max_code) {
  uint32_t *freq = code_length_tree_.freq;
  int previous = -1;
  int next = len[0];
  int count = 0;
  int max_count = next == 0 ? 138 : 7;
  int min_count = next == 0 ? 3 : 4;
  len[max_code + 1] = 0xFFFF;  // ends the last run
  for (int n = 0; n <= max_code; ++n) {
    const int current = next;
    next = len[n + 1];
    if (++count < max_count && current == next) continue;
    if (count < min_count) {
      freq[current] += count;
    } else if (current != 0) {
      if (current != previous) ++freq[current];
      ++freq[repeat_previous];
    } else if (count <= 10) {
      ++freq[repeat_zero_short];
    } else {
      ++freq[repeat_zero_long];
    }
    count = 0;
    previous = current;
    if (next == 0) {
      max_count = 138;
      min_count = 3;
    } else if (current == next) {
      max_count = 6;
      min_count = 3;
    } else {
      max_count = 7;
      min_count = 4;
    }
  }
  len[max_code + 1] = 0;  // an unused leaf, or no leaf at all
}

void BlockCoder::send_lengths(uint16_t *len, int max_code) {
  const uint16_t *codes = code_length_tree_.code;
  const uint16_t *lengths = code_length_tree_.len;
  auto send = [&](int symbol) { bits_.put_bits(codes[symbol], lengths[symbol]); };
  int previous = -1;
  int next = len[0];
  int count = 0;
  int max_count = next == 0 ? 138 : 7;
  int min_count = next == 0 ? 3 : 4;
  len[max_code + 1] = 0xFFFF;  // ends the last run
  for (int n = 0; n <= max_code; ++n) {
    const int current = next;
    next = len[n + 1];
    if (++count < max_count && current == next) continue;
    if (count < min_count) {
      do send(current); while (--count != 0);
    } else if (current != 0) {
      if (current != previous) {
        send(current);
        --count;
      }
      send(repeat_previous);
      bits_.put_bits(count - 3, 2);
    } else if (count <= 10) {
      send(repeat_zero_short);
      bits_.put_bits(count - 3, 3);
    } else {
      send(repeat_zero_long);
      bits_.put_bits(count - 11, 7);
    }
    count = 0;
    previous = current;
    if (next == 0) {
      max_count = 138;
      min_count = 3;
    } else if (current == next) {
      max_count = 6;
      min_count = 3;
    } else {
      max_count = 7;
      min_count = 4;
    }
  }
  len[max_code + 1] = 0;
}

int BlockCoder::build_code_length_tree() {
  scan_lengths(literal_tree_.len, literal_tree_.max_code);
  scan_lengths(distance_tree_.len, distance_tree_.max_code);
  build_code_tree(code_length_descriptor());
  // Trailing code-length codes of length 0 are not sent, but at least four are.
  int last = code_length_leaves - 1;
  while (last > 3 && code_length_tree_.len[code_length_order[last]] == 0) --last;
  dynamic_bits_ += 3 * (last + 1) + 5 + 5 + 4;
  return last;
}

void BlockCoder::send_tree_header(int code_length_codes) {
  const int literal_codes = literal_tree_.max_code + 1;
  const int distance_codes = distance_tree_.max_code + 1;
  bits_.put_bits(literal_codes - 257, 5);
  bits_.put_bits(distance_codes - 1, 5);
  bits_.put_bits(code_length_codes - 4, 4);
  for (int rank = 0; rank < code_length_codes; ++rank) {
    bits_.put_bits(code_length_tree_.len[code_length_order[rank]], 3);
  }
  send_lengths(literal_tree_.len, literal_codes - 1);
  send_lengths(distance_tree_.len, distance_codes - 1);
}

void BlockCoder::send_symbols(const uint16_t *literal_codes, const uint16_t *literal_lengths,
                              const uint16_t *distance_codes, const uint16_t *distance_lengths) {
  // Each match length's code and extra bits, joined once per block, and each
  // distance code's, so that a match goes out in two appends.
  uint32_t length_bits[256];
  uint8_t length_sizes[256];
  for (int value = 0; value < 256; ++value) {
    const int code = length_code[value];
    const int symbol = end_of_block + 1 + code;
    if (literal_lengths[symbol] == 0) {  // not used in this block
      length_bits[value] = 0;
      length_sizes[value] = 0;
      continue;
    }
    length_bits[value] = literal_codes[symbol] |
                         (static_cast<uint32_t>(value - base_length[code]) << literal_lengths[symbol]);
    length_sizes[value] = static_cast<uint8_t>(literal_lengths[symbol] + length_extra_bits[code]);
  }
  uint32_t distance_sizes[distance_leaves];
  for (int code = 0; code < distance_leaves; ++code) {
    distance_sizes[code] = distance_lengths[code] + distance_extra_bits[code];
  }

  for (unsigned i = 0; i < symbols_; ++i) {
    const unsigned value = literals_[i];
    const unsigned distance = distances_[i];
    if (distance == 0) {
      bits_.append(literal_codes[value], literal_lengths[value]);
    } else {
      bits_.append(length_bits[value], length_sizes[value]);
      const unsigned d = distance - 1;
      const unsigned code = distance_code(d);
      bits_.append(distance_codes[code] | (static_cast<uint64_t>(d - base_distance[code]) << distance_lengths[code]),
                   distance_sizes[code]);
    }
    bits_.drain();
  }
  bits_.put_bits(literal_codes[end_of_block], literal_lengths[end_of_block]);
}

uint64_t BlockCoder::emit_block(const uint8_t *data, uint64_t stored_length, bool last) {
  if (*internal_attributes_ == 2) *internal_attributes_ = detect_text(literal_tree_.freq);

  build_code_tree(literal_descriptor());
  build_code_tree(distance_descriptor());
  const int last_code_length = build_code_length_tree();

  const uint64_t dynamic_bytes = static_cast<uint64_t>(dynamic_bits_ + 3 + 7) >> 3;
  const uint64_t fixed_bytes = static_cast<uint64_t>(fixed_bits_ + 3 + 7) >> 3;
  const uint64_t best = std::min(fixed_bytes, dynamic_bytes);
  last_block_sizes_ = {stored_length, fixed_bytes, dynamic_bytes};

  if (last && compressed_bits_ == 0 && stored_length <= best && output_is_seekable_ && data != nullptr) {
    // The whole entry fits one block and does not shrink: it goes out as plain
    // bytes and becomes a stored entry, whose local header the pipeline rewrites.
    // Without the bytes at hand the block is coded like any other instead.
    bits_.copy_stored_data(data, stored_length, false);
    compressed_bits_ = stored_length * 8;
    *method_ = 0;
  } else if (stored_length + 4 <= best && data != nullptr && stored_length <= 0xFFFF) {
    // LEN and NLEN are 16 bits; a block whose bytes are still in the window is
    // never longer.
    bits_.put_bits(0 * 2 + (last ? 1 : 0), 3);
    compressed_bits_ = ((compressed_bits_ + 3 + 7) & ~uint64_t{7}) + (stored_length + 4) * 8;
    bits_.copy_stored_data(data, stored_length, true);
  } else if (fixed_bytes == best) {
    bits_.put_bits(1 * 2 + (last ? 1 : 0), 3);
    send_symbols(fixed_codes.literal_codes.data(), fixed_codes.literal_lengths.data(),
                 fixed_codes.distance_codes.data(), fixed_codes.distance_lengths.data());
    compressed_bits_ += 3 + static_cast<uint64_t>(fixed_bits_);
  } else {
    bits_.put_bits(2 * 2 + (last ? 1 : 0), 3);
    send_tree_header(last_code_length + 1);
    send_symbols(literal_tree_.code, literal_tree_.len, distance_tree_.code, distance_tree_.len);
    compressed_bits_ += 3 + static_cast<uint64_t>(dynamic_bits_);
  }

  start_block();
  if (last) {
    bits_.align_output();
    compressed_bits_ += 7;
  }
  return compressed_bits_ >> 3;
}

}  // namespace torvik32

// Exploding of imploded entries (method 6): two or three Shannon-Fano trees
// read as run-length code lengths, then literals and matches into a 32 KiB
// window until the entry's uncompressed size has been produced.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/zip_format.h"
#include "decode_table.h"
#include "decompression_codes.h"
#include "legacy_bit_input.h"
#include "legacy_methods.h"
#include "method_decoders.h"

namespace untorvik32 {
namespace {

// The window is a ring: positions wrap through window_mask, and the window is handed out each time
// it fills.
constexpr std::uint32_t window_size = 32768;
constexpr std::uint32_t window_mask = window_size - 1;
constexpr unsigned literal_count = 256;
constexpr unsigned length_count = 64;
constexpr unsigned distance_count = 64;
constexpr unsigned literal_width = 9;
constexpr unsigned length_width = 7;
constexpr unsigned long_length_code = 63;  // followed by 8 raw bits added to its base
constexpr std::uint8_t long_length_extra = 8;

struct Tree {
  DecodeTable table;
  unsigned width = 0;
};

class Exploder {
 public:
  // The literal tree is read only when its flag is set; the 8K dictionary flag gives 7 raw low
  // distance bits instead of 6.
  Exploder(DecoderInput &input, DecoderOutput &output, std::uint8_t *window, std::uint16_t flags)
      : bits_(input), output_(output), window_(window), literal_tree_(flags & common::flag_implode_literal_tree),
        low_distance_bits_(flags & common::flag_implode_8k_dictionary ? 7 : 6) {}

  std::int16_t run(std::uint64_t uncompressed_size, std::uint64_t compressed_size, std::uint64_t &used);

 private:
  int read_tree(Tree &tree, unsigned count, unsigned width, const std::uint16_t *base, const std::uint8_t *extra);
  int read_trees(std::uint64_t compressed_size);
  int decode(std::int64_t remaining);
  // The entry a tree's code leads to, its bits dropped; null for an invalid code.
  const DecodeEntry *decode_code(const Tree &tree);
  void hand_out_window();

  LegacyBitInput bits_;
  DecoderOutput &output_;
  std::uint8_t *window_;
  const bool literal_tree_;
  const unsigned low_distance_bits_;
  // `write_` is both the next window position and the count of bytes not yet handed out, because
  // each hand-out sends the window from its start.
  std::uint32_t write_ = 0;
  std::uint64_t total_ = 0;
  Tree literals_, lengths_, distances_;
};

int Exploder::read_tree(Tree &tree, unsigned count, unsigned width, const std::uint16_t *base,
                        const std::uint8_t *extra) {
  std::uint8_t lengths[literal_count];
  // Each call of the reader tops up the bit input and takes one byte.
  const int read = read_sf_lengths(lengths, count, [this] {
    bits_.refill(true);
    return bits_.take(8);
  });
  if (read != 0) return read;
  tree.width = width;
  // The codes are sent complemented; decoding complements the bits instead.
  return build_decode_table(lengths, count, base == nullptr ? count : 0, base, extra, tree.table, tree.width);
}

int Exploder::read_trees(std::uint64_t compressed_size) {
  std::uint16_t length_base[length_count];
  std::uint8_t length_extra[length_count] = {};
  std::uint16_t distance_base[distance_count];
  const std::uint8_t distance_extra[distance_count] = {};
  const unsigned minimum_match = literal_tree_ ? 3 : 2;
  // With a literal tree the shortest match is 3, else 2. Code 63 adds 8 raw bits to its base, so
  // with a literal tree it gives up to 66+255=321.
  for (unsigned i = 0; i < length_count; ++i) length_base[i] = static_cast<std::uint16_t>(minimum_match + i);
  length_extra[long_length_code] = long_length_extra;
  // With 6 low bits, distance code 2 has base 129, so raw low bits 5 give 134. No distance symbol
  // has extra bits.
  for (unsigned i = 0; i < distance_count; ++i)
    distance_base[i] = static_cast<std::uint16_t>(1 + (i << low_distance_bits_));

  // Any nonzero result, including 1 for an incomplete tree, skips the trees after it and, in run,
  // the decoding.
  int result = 0;
  if (literal_tree_) result = read_tree(literals_, literal_count, literal_width, nullptr, nullptr);
  if (result == 0) result = read_tree(lengths_, length_count, length_width, length_base, length_extra);
  if (result == 0)
    result = read_tree(distances_, distance_count, explode_distance_width(compressed_size), distance_base,
                       distance_extra);
  return result;
}

const DecodeEntry *Exploder::decode_code(const Tree &tree) {
  const std::uint64_t inverted = ~bits_.bits();
  const DecodeEntry *entry = &tree.table.root()[inverted & ((1u << tree.width) - 1)];
  // Links are followed with the dropped bits summed; nothing is dropped when the code is invalid.
  unsigned dropped = 0;
  while (entry->operation > decode_op_link && entry->operation != decode_op_invalid) {
    dropped += entry->bits;
    const unsigned index_bits = entry->operation - decode_op_link;
    entry = &entry->link[(inverted >> dropped) & ((1u << index_bits) - 1)];
  }
  if (entry->operation == decode_op_invalid) return nullptr;
  bits_.drop(dropped + entry->bits);
  return entry;
}

void Exploder::hand_out_window() {
  // Also called at the end with a partly filled window. `write_` going back to 0 starts the next
  // bytes at the window's front, and the old bytes stay as history.
  total_ += write_;
  bits_.report_unused();
  output_.hand_out(std::span<const std::uint8_t>(window_, write_), total_);
  write_ = 0;
}

int Exploder::decode(std::int64_t remaining) {
  const unsigned low_bits = low_distance_bits_;
  while (remaining > 0) {
    bits_.refill(true);
    if (bits_.take(1)) {
      std::uint8_t byte;
      if (literal_tree_) {
        const DecodeEntry *entry = decode_code(literals_);
        if (entry == nullptr) return explode_bad_code;
        byte = static_cast<std::uint8_t>(entry->value);
      } else {
        byte = static_cast<std::uint8_t>(bits_.take(8));
      }
      // A code that needs bits past the data belongs to no valid entry.
      if (bits_.past_end()) return explode_ok;
      window_[write_++] = byte;
      if (write_ == window_size) hand_out_window();
      --remaining;
      continue;
    }

    // A match sends the raw low distance bits first, then the distance code, then the length code
    // and, for code 63, its 8 extra bits.
    const std::uint32_t low = bits_.take(low_bits);
    const DecodeEntry *entry = decode_code(distances_);
    if (entry == nullptr) return explode_bad_code;
    const std::uint32_t distance = low + entry->value;
    entry = decode_code(lengths_);
    if (entry == nullptr) return explode_bad_code;
    std::uint32_t length = entry->value;
    if (entry->operation != 0) length += bits_.take(entry->operation);
    // Stops without copying; whether the entry ends well is decided by run's check of the bytes
    // consumed.
    if (bits_.past_end()) return explode_ok;

    // Nothing beyond the entry's size is produced, even by a match that
    // reaches past it.
    std::uint32_t left = static_cast<std::uint32_t>(std::min<std::int64_t>(length, remaining));
    remaining -= length;
    // Before the first hand-out the window holds zeros where no byte has been
    // written, so a match reaching before the data copies zeros.
    std::uint32_t from = (write_ - distance) & window_mask;
    while (left > 0) {
      // Each piece stops where the source or the destination reaches the window's end, so both
      // stay inside it; the next piece resumes after the wrap.
      std::uint32_t piece = window_size - std::max(from, write_);
      if (piece > left) piece = left;
      // memcpy only when the source lies wholly before the destination for this piece; the byte
      // loop covers overlap and a source ahead of `write_`.
      if (from < write_ && write_ - from >= piece) {
        std::memcpy(window_ + write_, window_ + from, piece);
        write_ += piece;
        from += piece;
      } else {
        // Overlapping copies repeat the pattern, front to back.
        for (std::uint32_t i = 0; i < piece; ++i) window_[write_++] = window_[from++];
      }
      left -= piece;
      from &= window_mask;
      if (write_ == window_size) hand_out_window();
    }
  }
  return explode_ok;
}

std::int16_t Exploder::run(std::uint64_t uncompressed_size, std::uint64_t compressed_size, std::uint64_t &used) {
  std::memset(window_, 0, window_size);
  int result = read_trees(compressed_size);
  if (result == 0) {
    result = decode(static_cast<std::int64_t>(std::min<std::uint64_t>(uncompressed_size, INT64_MAX)));
    // Bytes decoded before a failing code are handed out as well.
    hand_out_window();
  }
  if (result == 0) {
    // Consumed bits are rounded up to bytes, so 8001 bits count as 1001. Any total other than the
    // compressed size is a mismatch, reported with that count.
    const std::uint64_t taken = (bits_.consumed_bits() + 7) / 8;
    if (taken != compressed_size) {
      used = taken;
      result = explode_used_mismatch;
    }
  }
  bits_.give_back_unused();
  return static_cast<std::int16_t>(result);
}

}  // namespace

std::int16_t explode_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> work,
                           std::uint16_t flags, std::uint64_t uncompressed_size, std::uint64_t compressed_size,
                           std::uint64_t &used) {
  std::unique_ptr<std::uint8_t[]> own_window;
  std::uint8_t *window = work.data();
  // The caller's work area serves as the window when it holds 32 KiB; otherwise a window is
  // allocated for this entry.
  if (work.size() < window_size) {
    own_window.reset(new (std::nothrow) std::uint8_t[window_size]);
    if (!own_window) {
      // give_back is still called once, with nothing to return, before failing.
      input.give_back(0);
      return explode_bad_lengths;
    }
    window = own_window.get();
  }
  Exploder exploder(input, output, window, flags);
  return exploder.run(uncompressed_size, compressed_size, used);
}

DecodeResult decode_imploded(EntryDecoding &entry) {
  std::uint64_t used = 0;
  const std::int16_t status = explode_entry(entry.input, entry.output, entry.window, entry.flags,
                                            entry.declared_size, entry.compressed_size, used);
  // Fewer bytes used than the entry holds means data was left over. More bytes used, or any other
  // failure, counts as damage.
  if (status == explode_used_mismatch && used <= entry.compressed_size)
    return {DecodeResult::End::not_used_up, warning_data_left};
  // Codes that need more data than the entry holds are damage too.
  if (status != explode_ok) return {DecodeResult::End::damaged, warning_bad_legacy_data};
  return {};
}

}  // namespace untorvik32

// The Huffman block coder of the Deflate encoder: buffers the literals and matches
// of one block, then sends the block stored, with the fixed codes or with dynamic
// codes, whichever is smallest, and may turn a whole entry into plain bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bit_writer.h"
#include "deflate_code_tables.h"
#include "deflate_encoder.h"

namespace torvik32 {

class BlockCoder {
 public:
  // Symbol buffer room: a block ends at 32,767 symbols or 32,768 matches.
  static constexpr unsigned max_symbols = 32767;
  static constexpr unsigned max_matches = 32768;
  // The early block end is considered every this many symbols.
  static constexpr unsigned early_end_interval = 4096;

  BlockCoder();

  // `init_block_coder`: starts an entry. The coder writes the text/binary decision
  // into `*internal_attributes` (2 until known) and may set `*method` to 0 (stored).
  void init_block_coder(uint16_t *internal_attributes, uint16_t *method, bool output_is_seekable,
                        const DeflateWriter *write);

  // `tally_symbol` for a literal byte / for a match (distance 1..32,768, length
  // 3..258 given as length - 3). `position` and `block_start` are the match
  // finder's current window position and the window position where the block
  // began (negative once slid out of the window). True when the block should be
  // emitted now.
  bool tally_literal(unsigned byte, uint32_t position, int64_t block_start) {
    literals_[symbols_] = static_cast<uint8_t>(byte);
    distances_[symbols_] = 0;
    ++symbols_;
    ++literal_tree_.freq[byte];
    return block_is_full(position, block_start);
  }
  bool tally_match(unsigned distance, unsigned length_minus_3, uint32_t position, int64_t block_start) {
    literals_[symbols_] = static_cast<uint8_t>(length_minus_3);
    distances_[symbols_] = static_cast<uint16_t>(distance);
    ++symbols_;
    ++matches_;
    ++literal_tree_.freq[deflate::end_of_block + 1 + deflate::length_code[length_minus_3]];
    ++distance_tree_.freq[deflate::distance_code(distance - 1)];
    return block_is_full(position, block_start);
  }

  // `emit_block`: codes the buffered block. `data` holds the block's `stored_length`
  // uncompressed bytes, or is null when they are no longer in the window. Returns
  // the entry's compressed length in bytes so far (after the last block: the whole
  // compressed size).
  uint64_t emit_block(const uint8_t *data, uint64_t stored_length, bool last);

  // The sizes `emit_block` compared for the last block it coded, in bytes.
  struct BlockSizes {
    uint64_t stored_length = 0;
    uint64_t fixed_bytes = 0;
    uint64_t dynamic_bytes = 0;
  };
  const BlockSizes &last_block_sizes() const { return last_block_sizes_; }

  // Compressed length so far, in bits (64-bit: a 32-bit count wraps at 512 MiB).
  uint64_t compressed_bits() const { return compressed_bits_; }
  // Bytes actually handed to the archive writer in this entry.
  uint64_t bytes_written() const { return bits_.bytes_written(); }

 private:
  // Node arrays hold the leaves first, then the inner nodes made while building.
  static constexpr int heap_size = 2 * deflate::literal_length_leaves + 1;

  template <int Leaves, int Nodes>
  struct Tree {
    uint32_t freq[Nodes];
    uint16_t dad[Nodes];
    uint16_t len[Nodes + 1];  // one more for the sentinel of the length scan
    uint16_t code[Leaves];
    int max_code;
  };

  // What `build_code_tree` needs to know of one tree.
  struct TreeDescriptor {
    uint32_t *freq;
    uint16_t *dad;
    uint16_t *len;
    uint16_t *code;
    int *max_code;
    int leaves;
    int max_length;
    const uint8_t *extra_bits;
    int extra_base;               // first code with extra bits
    const uint8_t *fixed_lengths; // the fixed twin's code lengths, or null
  };

  bool block_is_full(uint32_t position, int64_t block_start) {
    if (symbols_ % early_end_interval == 0 && early_end(position, block_start)) return true;
    return symbols_ == max_symbols || matches_ == max_matches;
  }
  bool early_end(uint32_t position, int64_t block_start) const;

  void start_block();
  void build_code_tree(const TreeDescriptor &tree);
  void sift_down(const uint32_t *freq, int k);
  void limit_code_lengths(const TreeDescriptor &tree);
  void assign_codes(const TreeDescriptor &tree);
  void scan_lengths(uint16_t *len, int max_code);
  void send_lengths(uint16_t *len, int max_code);
  int build_code_length_tree();
  void send_tree_header(int code_length_codes);
  void send_symbols(const uint16_t *literal_codes, const uint16_t *literal_lengths,
                    const uint16_t *distance_codes, const uint16_t *distance_lengths);
  TreeDescriptor literal_descriptor();
  TreeDescriptor distance_descriptor();
  TreeDescriptor code_length_descriptor();

  // Symbol buffers: per symbol the literal or match length - 3, and the match
  // distance (0 for a literal).
  uint8_t literals_[max_symbols + 1];
  uint16_t distances_[max_symbols + 1];
  unsigned symbols_ = 0;
  unsigned matches_ = 0;

  Tree<deflate::literal_length_leaves, heap_size> literal_tree_;
  Tree<deflate::distance_leaves, 2 * deflate::distance_leaves + 1> distance_tree_;
  Tree<deflate::code_length_leaves, 2 * deflate::code_length_leaves + 1> code_length_tree_;

  int heap_[heap_size + 1];
  int heap_length_ = 0;
  int heap_max_ = 0;
  uint8_t depth_[heap_size];
  uint16_t length_count_[deflate::max_code_length + 1];

  // Bits the block would take with dynamic codes (tree header included) and with
  // the fixed codes. Signed: a forced leaf is subtracted before it is counted.
  int64_t dynamic_bits_ = 0;
  int64_t fixed_bits_ = 0;
  uint64_t compressed_bits_ = 0;
  BlockSizes last_block_sizes_;

  uint16_t *internal_attributes_ = nullptr;
  uint16_t *method_ = nullptr;
  bool output_is_seekable_ = false;
  BitWriter bits_;
};

}  // namespace torvik32

// The stored method (0): the entry's data is its content, copied through the
// decoding window to the output sink in the same 32 KiB pieces Inflate hands out.
#include <algorithm>
#include <cstring>

#include "inflate.h"
#include "method_decoders.h"

namespace untorvik32 {
namespace {

constexpr std::size_t block_size = inflate_hand_out_size;

// Stored data: the entry's bytes as they are, in 32 KiB blocks of `window`.
void copy_stored(DecoderInput &input, DecoderOutput &output, std::span<uint8_t> window) {
  uint8_t *block = window.data();
  std::size_t filled = 0;
  uint64_t total = 0;
  while (true) {
    std::span<const uint8_t> piece = input.refill();
    if (piece.empty()) break;
    while (!piece.empty()) {
      std::size_t n = std::min(piece.size(), block_size - filled);
      std::memcpy(block + filled, piece.data(), n);
      filled += n;
      piece = piece.subspan(n);
      if (filled == block_size) {
        // Counted as read: the bytes copied so far, not the rest of the piece.
        input.note_unused(piece.size());
        total += filled;
        output.hand_out({block, filled}, total);
        filled = 0;
      }
    }
  }
  input.note_unused(0);
  if (filled) {
    total += filled;
    output.hand_out({block, filled}, total);
  }
}

}  // namespace

DecodeResult decode_stored(EntryDecoding &entry) {
  copy_stored(entry.input, entry.output, entry.window);
  return {};
}

}  // namespace untorvik32

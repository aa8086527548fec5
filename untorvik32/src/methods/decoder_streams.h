// The two sides every decoder of entry data works between: the entry's
// compressed bytes, taken in bulk spans, and the sink its decoded bytes are
// handed out to. Extraction supplies both, the same for every method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace untorvik32 {

// The entry's compressed bytes, in the role of the archive reader's
// read_data_byte: decrypted underneath when the entry is encrypted, and never
// past its compressed size. Implementations hand out bulk spans so decoding
// reads from memory directly.
class DecoderInput {
 public:
  virtual ~DecoderInput() = default;

  // The entry's next data bytes (already decrypted), never more in total than
  // the entry's remaining compressed count, which goes down by the span's size.
  // An empty span means no byte is left: the count has run out or the archive
  // cannot be read; refill() is not called again for the entry. The span stays
  // valid until the next call of refill(). A decoder may read ahead of the
  // codes it decodes (Inflate up to 8 bytes), so it may ask for bytes it will
  // not use.
  virtual std::span<const std::uint8_t> refill() = 0;

  // Called once when decoding stops with a result (not when a hand-out throws):
  // `count` bytes taken through refill() were not needed. The remaining count
  // goes back up by `count`, so after a successful entry it ends where a
  // decoder taking one byte at a time would leave it.
  virtual void give_back(std::size_t count) = 0;

  // Called before a hand-out: of the bytes taken through refill(), all but the
  // last `count` hold bits the decoder has used by the time the piece filled,
  // so a reader can count what a decoder taking one byte at a time (a byte when
  // it needs a bit of it) would have taken by then. Nothing is given back. A
  // decoder that never calls it has its bytes counted as refill() hands them out.
  virtual void note_unused(std::size_t count) { static_cast<void>(count); }
};

// Receives the decoded bytes, in the role of write_output followed by
// report_progress. Extraction's sink keeps the CRC-32, writes the destination,
// reports progress and ends an entry that passes its declared size.
class DecoderOutput {
 public:
  virtual ~DecoderOutput() = default;

  // One hand-out: `bytes` (valid only during the call; each decoder hands out
  // pieces of its own fixed size, and a last shorter one) and `total`, the
  // running count of bytes handed out in this entry including these. May
  // throw to end the entry or the run (declared size passed, write failure,
  // abort): a decoder holds nothing that would leak.
  virtual void hand_out(std::span<const std::uint8_t> bytes, std::uint64_t total) = 0;
};

}  // namespace untorvik32

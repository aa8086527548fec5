// Inflate: decodes the data of a deflated entry (method 8) into 32 KiB window
// hand-outs. The extraction output supplies the compressed bytes and receives
// every hand-out; the run owns the decoding window and the fixed-table cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace untorvik32 {

// Results of inflate_entry, as the extraction output turns them into warnings.
enum InflateResult : std::int16_t {
  inflate_ok = 0,             // the block marked last was decoded
  inflate_bad_data = 1,       // data ended early, bad stored length, code-length run overran,
                              // incomplete literal/length set, invalid code or distance
  inflate_bad_block = 2,      // block type 3, or an over-subscribed code set
  inflate_out_of_memory = 4,  // memory for decoding tables could not be obtained
};

// Bytes of one window hand-out: every output leaves in pieces of exactly this
// size, and a final partial piece (possibly empty) once the last block is decoded.
inline constexpr std::size_t inflate_hand_out_size = 32768;

// Size of a decoding window with which inflate_entry needs no memory of its own:
// the 32 KiB of history a match may reach back into, room for the pieces being
// decoded, and slack for wide copies. A run allocates it once and passes it to
// every entry; inflate never relies on what an earlier entry left in it.
inline constexpr std::size_t inflate_window_size = 5 * 32768 + 1024;

// The entry's compressed bytes, in the role of the archive reader's
// read_data_byte. Implementations hand out bulk spans so decoding reads from
// memory directly.
class InflateInput {
 public:
  virtual ~InflateInput() = default;

  // The entry's next data bytes (already decrypted), never more in total than
  // the entry's remaining compressed count, which goes down by the span's size.
  // An empty span means no byte is left: the count has run out or the archive
  // cannot be read; refill() is not called again for the entry. The span stays
  // valid until the next call of refill(). Inflate reads up to 8 bytes ahead of
  // the codes it decodes, so it may ask for bytes it will not use.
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
// report_progress.
class InflateOutput {
 public:
  virtual ~InflateOutput() = default;

  // One hand-out: `bytes` (valid only during the call; at most
  // inflate_hand_out_size) and `total`, the running count of bytes handed out
  // in this entry including these. May throw to end the run (write failure,
  // abort): inflate_entry holds nothing that would leak.
  virtual void hand_out(std::span<const std::uint8_t> bytes, std::uint32_t total) = 0;
};

struct FixedInflateTables;

// The fixed-code tables, built on first use and kept for the rest of the run.
struct FixedTableCache {
  FixedTableCache();
  ~FixedTableCache();
  FixedTableCache(const FixedTableCache &) = delete;
  FixedTableCache &operator=(const FixedTableCache &) = delete;

  std::unique_ptr<FixedInflateTables> tables;
};

// Releases the cached fixed tables, if built (the run's clean-up calls it).
void release_fixed_tables(FixedTableCache &cache);

// Decodes one entry's Deflate data: blocks until the one marked last, handing
// out every full 32 KiB piece and finally the rest. `slide_window` is the run's
// decoding window; with fewer than inflate_window_size bytes, inflate_entry
// allocates one for this entry (result 4 when that fails). On a failure the
// bytes not yet handed out are dropped; pieces handed out before stay out.
// A distance reaching before the entry's first byte, distance codes 30 and 31,
// and a match in a block without distance codes are invalid data (result 1).
std::int16_t inflate_entry(InflateInput &input, InflateOutput &output, std::span<std::uint8_t> slide_window,
                           FixedTableCache &fixed_tables);

}  // namespace untorvik32

// Inflate: decodes the data of a deflated entry (method 8) into 32 KiB window
// hand-outs. The extraction output supplies the compressed bytes and receives
// every hand-out; the run owns the decoding window and the fixed-table cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "decoder_streams.h"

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
std::int16_t inflate_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> slide_window,
                           FixedTableCache &fixed_tables);

}  // namespace untorvik32

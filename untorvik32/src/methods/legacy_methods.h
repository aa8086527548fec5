// The decoders of the two older methods: unshrinking (method 1, dynamic LZW)
// and exploding (method 6, sliding dictionary with Shannon-Fano trees). They
// read and hand out bytes through the decoder streams, as Inflate does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decoder_streams.h"

namespace untorvik32 {

// Results of unshrink_entry.
enum UnshrinkResult : std::int16_t {
  unshrink_ok = 0,             // the input ran out (damage shows in the CRC check)
  unshrink_bad_data = 1,       // a code size past 13 bits, or a string longer than the 8,192-byte stack
  unshrink_out_of_memory = 4,  // the tables could not be obtained
};

// Bytes of one unshrink hand-out: every full output buffer, and finally the rest.
inline constexpr std::size_t unshrink_hand_out_size = 65408;

// Decodes one shrunk entry until its compressed data runs out. `work` holds
// the output buffer when it has unshrink_hand_out_size bytes (the run's
// decoding window), else the decoder allocates one. Invalid data stops
// decoding without touching memory outside the tables; the bytes decoded
// before the stop are handed out first.
std::int16_t unshrink_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> work);

// Results of explode_entry.
enum ExplodeResult : std::int16_t {
  explode_ok = 0,
  explode_bad_code = 1,        // an invalid code, or an incomplete tree
  explode_over_subscribed = 2,  // a tree with more codes than code space
  explode_bad_lengths = 4,     // a length table that does not give exactly the codes needed, or no memory
  explode_used_mismatch = 5,   // the compressed data was not used up exactly; see `used`
};

// Remaining compressed size above which the distance tree is looked up 8 bits
// at a time instead of 7.
inline constexpr std::uint32_t explode_wide_distance_limit = 200000;

// Root width of the distance tree's lookup for an entry with `compressed`
// bytes of data.
inline unsigned explode_distance_width(std::uint64_t compressed) {
  return compressed > explode_wide_distance_limit ? 8 : 7;
}

// Reads one tree's code lengths: a count byte, then run bytes (low 4 bits the
// length - 1, high 4 bits the repeat - 1). 0, or 4 when the runs do not give
// exactly `count` lengths. `next_byte` returns the next byte of the data.
template <typename NextByte>
int read_sf_lengths(std::uint8_t *lengths, unsigned count, NextByte next_byte) {
  const unsigned runs = next_byte() + 1u;
  unsigned filled = 0;
  for (unsigned i = 0; i < runs; ++i) {
    const unsigned byte = next_byte();
    const unsigned length = (byte & 0x0F) + 1;
    const unsigned repeat = (byte >> 4) + 1;
    if (filled + repeat > count) return explode_bad_lengths;
    for (unsigned r = 0; r < repeat; ++r) lengths[filled++] = static_cast<std::uint8_t>(length);
  }
  return filled == count ? 0 : explode_bad_lengths;
}

// Decodes one imploded entry until `uncompressed_size` bytes are produced (no
// byte beyond it is handed out). `flags` are the entry's general purpose flags,
// `compressed_size` its compressed bytes still to read (the decoder's input).
// Decoding stops early when a code would need bits past the compressed data.
// `work` holds the 32 KiB window when large enough, else one is allocated.
// On result 5, `used` is the number of compressed bytes the codes took (more
// than `compressed_size` when the data ended too early).
std::int16_t explode_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> work,
                           std::uint16_t flags, std::uint64_t uncompressed_size, std::uint64_t compressed_size,
                           std::uint64_t &used);

}  // namespace untorvik32

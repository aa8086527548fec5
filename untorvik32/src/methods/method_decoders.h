// The table from method code to decoder that extraction consults: one row per
// method this build decodes, with the version a reader needs for it and the
// function that decodes an entry's data into the shared output sink.
#pragma once

#include <cstdint>
#include <span>

#include "decoder_streams.h"

namespace untorvik32 {

struct FixedTableCache;

// What one entry's decoding works with. Input and output are the same for
// every method: the input is decrypted underneath and ends with the entry's
// compressed data; the output keeps the CRC-32, writes the destination,
// reports progress and ends the entry once it passes its declared size. A
// method that wraps another decodes through that method's row with an input
// of its own over this one.
struct EntryDecoding {
  DecoderInput &input;
  DecoderOutput &output;
  // The run's decoding window (inflate_window_size bytes), lent to one entry
  // at a time; nothing an earlier entry left in it may be relied on.
  std::span<std::uint8_t> window;
  // Inflate's fixed-code tables, built on first use and kept for the run.
  FixedTableCache &fixed_tables;
  std::uint16_t flags;            // general purpose flags of the local record
  std::uint64_t declared_size;    // uncompressed size the records declare
  std::uint64_t compressed_size;  // compressed bytes left in the input as decoding starts
};

// How decoding one entry ended.
struct DecodeResult {
  enum class End : std::uint8_t {
    decoded,      // the data decoded; the sink's size and CRC-32 checks decide the rest
    damaged,      // the data cannot be decoded: `warning`, and the entry fails
    not_used_up,  // decoded without using up the data: `warning`, and the entry is
                  // finished and checked but not counted as processed
  };
  End end = End::decoded;
  std::int16_t warning = 0;  // reported for damaged and not_used_up
};

// Decodes one entry's data from entry.input into entry.output. A hand-out
// may throw (see DecoderOutput); the decoder holds nothing that would leak.
using DecodeFunction = DecodeResult (*)(EntryDecoding &entry);

struct MethodDecoder {
  std::uint16_t method;         // method code of the records
  std::uint8_t version_needed;  // version needed to extract for the method (low byte: 20 = 2.0)
  DecodeFunction decode;
};

// The row of `method`, or null when this build does not decode it.
const MethodDecoder *find_method_decoder(std::uint16_t method);

// The highest version needed to extract (low byte) an entry of `method` may
// ask for: what the records and the traditional encryption need, raised to
// the method's own when its row needs more. Above it the entry needs a later
// version.
std::uint8_t version_met_for(std::uint16_t method);

// True when `version_needed` is exactly the version ZIP64 records need (4.5)
// and the method's own is met: for an entry that uses ZIP64 records, ZIP64 is
// then the whole reason for its version. A version between the method's and
// 4.5, or above 4.5, asks for something else.
bool version_explained_by_zip64(std::uint8_t version_needed, std::uint16_t method);

// The rows' functions, each defined beside its decoder.
DecodeResult decode_stored(EntryDecoding &entry);    // stored_copy.cpp
DecodeResult decode_shrunk(EntryDecoding &entry);    // unshrink.cpp
DecodeResult decode_imploded(EntryDecoding &entry);  // explode.cpp
DecodeResult decode_deflated(EntryDecoding &entry);  // inflate.cpp

}  // namespace untorvik32

// A small Deflate stream reader for the encoder's tests: bit-by-bit canonical
// decoding, slow and simple on purpose, and independent of the encoder's code.
#include "deflate_stream_reader.h"

#include <array>
#include <stdexcept>

namespace torvik32::testing {

namespace {

// Thrown for any malformed or truncated stream; decode_deflate catches only this type and turns
// its message into DecodedStream::error.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads bits least-significant first within each byte, as Deflate packs them; it keeps a
// reference, so the byte vector must outlive the source.
class BitSource {
 public:
  explicit BitSource(const std::vector<uint8_t> &bytes) : bytes_(bytes) {}
  unsigned bit() {
    // Reading past the last bit throws instead of yielding zeros, so a truncated stream is
    // reported as an error and not decoded as padding.
    if (position_ >= bytes_.size() * 8) throw Failure("stream ends early");
    const unsigned b = (bytes_[position_ >> 3] >> (position_ & 7)) & 1;
    ++position_;
    return b;
  }
  uint32_t bits(unsigned count) {
    uint32_t value = 0;
    // The first bit read becomes bit 0 of the result, so header fields and extra bits come out in
    // their numeric order.
    for (unsigned i = 0; i < count; ++i) value |= bit() << i;
    return value;
  }
  // Bits left before the next byte boundary: position 3 gives 5, position 8 gives 0.
  unsigned to_byte_boundary() const { return (8 - (position_ & 7)) & 7; }
  // Rounds up, so a partly used last byte counts as used.
  uint64_t bytes_used() const { return (position_ + 7) / 8; }

 private:
  const std::vector<uint8_t> &bytes_;
  uint64_t position_ = 0;
};

// Canonical decoding table: codes per length, symbols sorted by code.
struct Code {
  std::array<int, 16> count{};
  std::vector<int> symbols;
};

// Symbols are ordered by length, then by symbol number, which is the order in which canonical
// codes are handed out.
Code make_code(const std::vector<uint8_t> &lengths) {
  Code code;
  for (uint8_t length : lengths) ++code.count[length];
  // Unused symbols have length 0 and must not count as codes, or decode_symbol would offset every
  // index.
  code.count[0] = 0;
  for (int length = 1; length <= 15; ++length) {
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] == length) code.symbols.push_back(static_cast<int>(symbol));
    }
  }
  return code;
}

// Builds the code one bit at a time, most significant code bit first; first is the smallest code
// of the current length and index the slot of its first symbol. Example: lengths A=1, B=2, C=2
// give codes A=0, B=10, C=11; bits 1,1 fail at length 1 (1-0 is not below 1), move on with first=2
// and index=1, reach value 3, and 3-2=1<2 picks symbols[2], C.
int decode_symbol(BitSource &in, const Code &code) {
  int value = 0;
  int first = 0;
  int index = 0;
  for (int length = 1; length <= 15; ++length) {
    value |= static_cast<int>(in.bit());
    const int count = code.count[length];
    if (value - first < count) return code.symbols[index + value - first];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  // No code of 15 bits or fewer matched the bits read, as with an incomplete code.
  throw Failure("invalid Huffman code");
}

constexpr std::array<uint16_t, 29> length_base = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> distance_base = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> distance_extra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, 19> code_length_order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Appends literals and match copies to out until the end-of-block symbol, recording each one; out
// holds the whole stream so far, so a match may reach back into earlier blocks.
void decode_symbols(BitSource &in, const Code &literals, const Code &distances, DecodedBlock &block,
                    std::vector<uint8_t> &out) {
  for (;;) {
    const int symbol = decode_symbol(in, literals);
    if (symbol < 256) {
      out.push_back(static_cast<uint8_t>(symbol));
      block.symbols.push_back({static_cast<uint16_t>(symbol), 0, 0});
      ++block.output_bytes;
      continue;
    }
    if (symbol == 256) return;
    if (symbol > 285) throw Failure("bad length symbol");
    // Length symbols 257..285 map to table entries 0..28.
    const int l = symbol - 257;
    const unsigned length = length_base[l] + in.bits(length_extra[l]);
    const int d = decode_symbol(in, distances);
    if (d > 29) throw Failure("bad distance symbol");
    const unsigned distance = distance_base[d] + in.bits(distance_extra[d]);
    if (distance > out.size()) throw Failure("distance too far back");
    // Copies one byte at a time so overlapping matches work: distance 1 with length 5 repeats the
    // last byte five times.
    for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    block.symbols.push_back({0, static_cast<uint16_t>(length), static_cast<uint16_t>(distance)});
    block.output_bytes += length;
  }
}

// Reads the three counts, then the code-length code lengths in code_length_order (those not sent
// stay 0), then the literal and distance lengths as one run-length-coded sequence.
void read_dynamic_header(BitSource &in, DecodedBlock &block) {
  block.literal_codes = static_cast<int>(in.bits(5)) + 257;
  block.distance_codes = static_cast<int>(in.bits(5)) + 1;
  block.code_length_codes = static_cast<int>(in.bits(4)) + 4;
  std::vector<uint8_t> code_length_lengths(19, 0);
  for (int i = 0; i < block.code_length_codes; ++i) code_length_lengths[code_length_order[i]] = in.bits(3);
  if (!lengths_are_complete(code_length_lengths)) throw Failure("incomplete code-length code");
  const Code code_lengths = make_code(code_length_lengths);
  std::vector<uint8_t> lengths;
  const std::size_t wanted = static_cast<std::size_t>(block.literal_codes + block.distance_codes);
  while (lengths.size() < wanted) {
    const int symbol = decode_symbol(in, code_lengths);
    if (symbol < 16) {
      lengths.push_back(static_cast<uint8_t>(symbol));
    } else if (symbol == 16) {
      // Symbol 16 repeats the previous length 3 to 6 times, so it needs a length before it.
      if (lengths.empty()) throw Failure("repeat with nothing before");
      const uint8_t previous = lengths.back();
      for (unsigned n = 3 + in.bits(2); n > 0; --n) lengths.push_back(previous);
    } else if (symbol == 17) {
      // Symbol 17 writes 3 to 10 zeros; symbol 18 below writes 11 to 138.
      for (unsigned n = 3 + in.bits(3); n > 0; --n) lengths.push_back(0);
    } else {
      for (unsigned n = 11 + in.bits(7); n > 0; --n) lengths.push_back(0);
    }
  }
  // A repeat can run past wanted; the loop stops and this check rejects it. A run may still span
  // the literal/distance split below.
  if (lengths.size() != wanted) throw Failure("code lengths overrun");
  block.literal_lengths.assign(lengths.begin(), lengths.begin() + block.literal_codes);
  block.distance_lengths.assign(lengths.begin() + block.literal_codes, lengths.end());
}

}  // namespace

// Adds 2^(15-length) for each used length; the code is complete when the total is exactly 2^15.
// Two lengths of 1 give 16384+16384=32768 and pass; a single length 1 or an all-zero list fails.
bool lengths_are_complete(const std::vector<uint8_t> &lengths) {
  uint64_t sum = 0;  // in units of 2^-15
  for (uint8_t length : lengths) {
    if (length > 15) return false;
    if (length != 0) sum += uint64_t{1} << (15 - length);
  }
  return sum == (uint64_t{1} << 15);
}

DecodedStream decode_deflate(const std::vector<uint8_t> &stream) {
  DecodedStream result;
  BitSource in(stream);
  try {
    bool final = false;
    while (!final) {
      DecodedBlock block;
      // final comes from the header bit, so the loop ends after the block marked last.
      block.final = final = in.bit() != 0;
      block.type = static_cast<int>(in.bits(2));
      if (block.type == 0) {
        // Stored data starts at a byte boundary; the skipped bits and their value are kept so
        // tests can check the encoder's padding.
        block.padding_bits = in.to_byte_boundary();
        block.padding_value = in.bits(block.padding_bits);
        block.stored_len = in.bits(16);
        block.stored_nlen = in.bits(16);
        // For example LEN 5 requires NLEN 0xFFFA.
        if ((block.stored_len ^ 0xFFFF) != block.stored_nlen) throw Failure("NLEN is not the complement of LEN");
        for (uint32_t i = 0; i < block.stored_len; ++i) result.output.push_back(static_cast<uint8_t>(in.bits(8)));
        block.output_bytes = block.stored_len;
      } else if (block.type == 1) {
        // Fixed code: length 8 for symbols 0..143 and 280..287, 9 for 144..255, 7 for 256..279;
        // all 30 distance codes have length 5.
        std::vector<uint8_t> literal(288, 8);
        for (int n = 144; n < 256; ++n) literal[n] = 9;
        for (int n = 256; n < 280; ++n) literal[n] = 7;
        decode_symbols(in, make_code(literal), make_code(std::vector<uint8_t>(30, 5)), block, result.output);
      } else if (block.type == 2) {
        read_dynamic_header(in, block);
        if (!lengths_are_complete(block.literal_lengths)) throw Failure("incomplete literal/length code");
        if (!lengths_are_complete(block.distance_lengths)) throw Failure("incomplete distance code");
        decode_symbols(in, make_code(block.literal_lengths), make_code(block.distance_lengths), block,
                       result.output);
      } else {
        throw Failure("reserved block type");
      }
      result.blocks.push_back(std::move(block));
    }
    result.bytes_used = in.bytes_used();
    result.ok = true;
  } catch (const Failure &failure) {
    // On failure ok stays false and bytes_used stays 0; blocks finished before the failure are
    // kept, the failing one is not.
    result.error = failure.what();
  }
  return result;
}

}  // namespace torvik32::testing

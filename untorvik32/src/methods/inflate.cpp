// Inflate of deflated entries: block headers, stored copies, code-length
// decoding and the symbol loop, with a 64-bit bit buffer fed in bulk and a
// linear window that keeps 32 KiB of history behind the bytes being decoded.
#include "inflate.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "decompression_codes.h"
#include "inflate_tables.h"
#include "method_decoders.h"

namespace untorvik32 {

// The literal/length and distance tables a block's symbols are decoded with.
struct SymbolTables {
  std::uint32_t litlen[litlen_table_capacity];
  std::uint32_t distance[distance_table_capacity];
};

struct FixedInflateTables : SymbolTables {};

FixedTableCache::FixedTableCache() = default;
FixedTableCache::~FixedTableCache() = default;

void release_fixed_tables(FixedTableCache &cache) { cache.tables.reset(); }

namespace {

constexpr std::size_t history_size = 32768;
constexpr std::size_t piece_size = inflate_hand_out_size;
// Room past a piece's end: a match of 258 bytes that starts just before it,
// plus the overshoot of wide copies (48 bytes at most).
constexpr std::size_t piece_slack = 512;
static_assert(inflate_window_size >= history_size + 2 * piece_size + piece_slack);

constexpr unsigned code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct DynamicTables : SymbolTables {
  std::uint32_t code_length[code_length_table_capacity];
};

inline std::uint64_t load64(const std::uint8_t *p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void store64(std::uint8_t *p, std::uint64_t v) { std::memcpy(p, &v, 8); }

inline std::uint64_t low_bits(std::uint64_t bits, unsigned count) { return bits & ((std::uint64_t{1} << count) - 1); }

// The extra bits of a length or distance entry: those above its code bits,
// up to the entry's bits to drop.
inline unsigned extra_value(std::uint64_t bits, std::uint32_t entry) {
  return static_cast<unsigned>(low_bits(bits, entry & 63) >> ((entry >> 8) & 63));
}

inline void copy16(std::uint8_t *to, const std::uint8_t *from) {
  std::uint8_t chunk[16];
  std::memcpy(chunk, from, 16);
  std::memcpy(to, chunk, 16);
}

// Copies a match of `length` bytes from `distance` back. May write up to 48
// bytes past the match: those positions lie ahead of the output, never in
// history. Most matches are short, so a fixed run of wide copies covers them
// without a loop or a branch on the length.
inline void copy_match(std::uint8_t *out, std::size_t distance, std::size_t length) {
  const std::uint8_t *from = out - distance;
  std::uint8_t *const end = out + length;
  if (distance >= 16) {
    copy16(out, from);
    copy16(out + 16, from + 16);
    copy16(out + 32, from + 32);
    if (length <= 48) return;
    out += 48;
    from += 48;
    do {
      copy16(out, from);
      out += 16;
      from += 16;
    } while (out < end);
  } else if (distance >= 8) {
    // Word by word in order, so a word may read what the previous one wrote.
    store64(out, load64(from));
    store64(out + 8, load64(from + 8));
    if (length <= 16) return;
    out += 16;
    from += 16;
    do {
      store64(out, load64(from));
      store64(out + 8, load64(from + 8));
      out += 16;
      from += 16;
    } while (out < end);
  } else {
    // Distances 1..7: the bytes repeat every `distance`. The first eight of
    // them, built in a register by doubling the pattern, are also the eight
    // that start at any multiple of the distance: stored at every `step`, the
    // largest such multiple up to 8, they lay down the match with no loads.
    static constexpr std::uint8_t steps[8] = {0, 8, 8, 6, 8, 5, 6, 7};
    const std::size_t step = steps[distance];
    std::uint64_t pattern = low_bits(load64(from), 8 * static_cast<unsigned>(distance));
    for (unsigned width = 8 * static_cast<unsigned>(distance); width < 64; width *= 2) pattern |= pattern << width;
    do {
      store64(out, pattern);
      store64(out + step, pattern);
      out += 2 * step;
    } while (out < end);
  }
}

// Symbol loop states besides the results: go on, the block has ended, or the
// next symbol is one the careful path decodes (a length with a long code).
enum : int { symbols_careful = -2, symbols_continue = -1, symbols_block_end = 0 };

class Inflater {
 public:
  Inflater(DecoderInput &input, DecoderOutput &output, std::uint8_t *window, std::size_t window_size,
           FixedTableCache &fixed)
      : input_(input), output_(output), fixed_(fixed), window_(window), window_end_(window + window_size),
        out_(window), hand_start_(window), piece_end_(window + piece_size), history_start_(window) {}

  std::int16_t run();
  void give_back_unused();

 private:
  unsigned real_bits() const { return bit_count_ - 8 * padding_bytes_; }
  std::size_t unused_bytes() const;
  void refill_slow();
  bool need(unsigned count);
  unsigned take(unsigned count);
  void hand_out_full_piece();

  int decode_stored_block();
  int decode_fixed_block();
  int decode_dynamic_block();
  int decode_symbols(const SymbolTables &tables);
  int decode_symbols_fast(const SymbolTables &tables);
  int decode_symbol_slow(const std::uint32_t *litlen, const std::uint32_t *distance);
  int finish_symbols(int status);

  DecoderInput &input_;
  DecoderOutput &output_;
  FixedTableCache &fixed_;
  std::unique_ptr<DynamicTables> dynamic_;

  // Bit buffer: bits enter above the valid ones, least significant first.
  // Bits above bit_count_ may hold copies of the next input bytes, never anything else.
  std::uint64_t bits_ = 0;
  unsigned bit_count_ = 0;
  // Zero bytes put into the buffer after the input ran out; a code may look at
  // them but never use them.
  unsigned padding_bytes_ = 0;
  const std::uint8_t *in_ = nullptr;
  const std::uint8_t *in_end_ = nullptr;
  bool input_done_ = false;

  std::uint8_t *window_;
  std::uint8_t *window_end_;
  std::uint8_t *out_;
  std::uint8_t *hand_start_;
  std::uint8_t *piece_end_;
  std::uint8_t *history_start_;  // the entry's first byte still in the window
  std::uint64_t total_ = 0;
};

void Inflater::refill_slow() {
  while (bit_count_ <= 48) {
    if (in_ == in_end_) {
      if (!input_done_) {
        const std::span<const std::uint8_t> more = input_.refill();
        if (!more.empty()) {
          in_ = more.data();
          in_end_ = more.data() + more.size();
          continue;
        }
        input_done_ = true;
      }
      ++padding_bytes_;
      bit_count_ += 8;
      continue;
    }
    bits_ |= std::uint64_t{*in_++} << bit_count_;
    bit_count_ += 8;
  }
}

bool Inflater::need(unsigned count) {
  if (real_bits() >= count) return true;
  refill_slow();
  return real_bits() >= count;
}

unsigned Inflater::take(unsigned count) {
  const unsigned value = static_cast<unsigned>(low_bits(bits_, count));
  bits_ >>= count;
  bit_count_ -= count;
  return value;
}

// Bytes taken through refill() that hold no bit used so far.
std::size_t Inflater::unused_bytes() const { return real_bits() / 8 + static_cast<std::size_t>(in_end_ - in_); }

void Inflater::give_back_unused() { input_.give_back(unused_bytes()); }

// Hands out the piece that has just filled, and moves the last 32 KiB of
// history to the window's start when the next piece would not fit.
void Inflater::hand_out_full_piece() {
  total_ += piece_size;
  input_.note_unused(unused_bytes());
  output_.hand_out(std::span<const std::uint8_t>(hand_start_, piece_size), total_);
  hand_start_ += piece_size;
  piece_end_ = hand_start_ + piece_size;
  if (piece_end_ + piece_slack > window_end_) {
    std::uint8_t *keep_from = hand_start_ - history_size;
    const std::size_t keep = static_cast<std::size_t>(out_ - keep_from);
    std::memmove(window_, keep_from, keep);
    const std::size_t shift = static_cast<std::size_t>(keep_from - window_);
    out_ -= shift;
    hand_start_ -= shift;
    piece_end_ -= shift;
    history_start_ = window_;
  }
}

std::int16_t Inflater::run() {
  for (;;) {
    if (!need(3)) return inflate_bad_data;
    const unsigned last = take(1);
    const unsigned type = take(2);
    int result;
    switch (type) {
      case 0: result = decode_stored_block(); break;
      case 1: result = decode_fixed_block(); break;
      case 2: result = decode_dynamic_block(); break;
      default: return inflate_bad_block;
    }
    if (result != 0) return static_cast<std::int16_t>(result);
    if (last) break;
  }
  const std::size_t rest = static_cast<std::size_t>(out_ - hand_start_);
  total_ += rest;
  input_.note_unused(unused_bytes());
  output_.hand_out(std::span<const std::uint8_t>(hand_start_, rest), total_);
  return inflate_ok;
}

int Inflater::decode_stored_block() {
  take(bit_count_ % 8);
  if (!need(16)) return inflate_bad_data;
  const unsigned length = take(16);
  if (!need(16)) return inflate_bad_data;
  const unsigned complement = take(16);
  if (length + complement != 0xFFFF) return inflate_bad_data;

  unsigned left = length;
  while (left > 0) {
    if (bit_count_ > 0) {
      // Whole bytes still in the bit buffer come first.
      if (!need(8)) return inflate_bad_data;
      *out_++ = static_cast<std::uint8_t>(take(8));
      --left;
    } else {
      // The buffer is empty: the bits above it copy bytes about to be taken directly.
      bits_ = 0;
      if (in_ == in_end_) {
        if (input_done_) return inflate_bad_data;
        const std::span<const std::uint8_t> more = input_.refill();
        if (more.empty()) {
          input_done_ = true;
          return inflate_bad_data;
        }
        in_ = more.data();
        in_end_ = more.data() + more.size();
      }
      std::size_t chunk = left;
      chunk = std::min(chunk, static_cast<std::size_t>(in_end_ - in_));
      chunk = std::min(chunk, static_cast<std::size_t>(piece_end_ - out_));
      std::memcpy(out_, in_, chunk);
      out_ += chunk;
      in_ += chunk;
      left -= static_cast<unsigned>(chunk);
    }
    if (out_ >= piece_end_) hand_out_full_piece();
  }
  return 0;
}

int Inflater::decode_fixed_block() {
  if (!fixed_.tables) {
    std::unique_ptr<FixedInflateTables> tables(new (std::nothrow) FixedInflateTables);
    if (!tables) return inflate_out_of_memory;
    std::uint8_t lengths[288];
    for (unsigned i = 0; i < 144; ++i) lengths[i] = 8;
    for (unsigned i = 144; i < 256; ++i) lengths[i] = 9;
    for (unsigned i = 256; i < 280; ++i) lengths[i] = 7;
    for (unsigned i = 280; i < 288; ++i) lengths[i] = 8;
    build_inflate_table(lengths, 288, litlen_symbol_entries.data(), litlen_root_bits, litlen_format, tables->litlen);
    // 30 codes of 5 bits leave the codes for 30 and 31 unused (invalid).
    for (unsigned i = 0; i < 30; ++i) lengths[i] = 5;
    build_inflate_table(lengths, 30, distance_symbol_entries.data(), distance_root_bits, distance_format,
                        tables->distance);
    fixed_.tables = std::move(tables);
  }
  return decode_symbols(*fixed_.tables);
}

int Inflater::decode_dynamic_block() {
  if (!need(5)) return inflate_bad_data;
  const unsigned litlen_count = 257 + take(5);
  if (!need(5)) return inflate_bad_data;
  const unsigned distance_count = 1 + take(5);
  if (!need(4)) return inflate_bad_data;
  const unsigned code_length_count = 4 + take(4);

  std::uint8_t code_lengths[19] = {};
  for (unsigned i = 0; i < code_length_count; ++i) {
    if (!need(3)) return inflate_bad_data;
    code_lengths[code_length_order[i]] = static_cast<std::uint8_t>(take(3));
  }
  if (!dynamic_) {
    dynamic_.reset(new (std::nothrow) DynamicTables);
    if (!dynamic_) return inflate_out_of_memory;
  }
  int result = build_inflate_table(code_lengths, 19, code_length_symbol_entries.data(), code_length_root_bits,
                                   code_length_format, dynamic_->code_length);
  if (result != 0) return result;

  // Literal/length lengths followed by distance lengths; a repeat may run
  // from one into the other.
  std::uint8_t lengths[288 + 32];
  const unsigned total = litlen_count + distance_count;
  unsigned filled = 0;
  unsigned last_length = 0;
  while (filled < total) {
    if (real_bits() < code_length_root_bits) refill_slow();
    const std::uint32_t entry = dynamic_->code_length[low_bits(bits_, code_length_root_bits)];
    if (entry & entry_special) return inflate_bad_data;
    if ((entry & 0xFF) > real_bits()) return inflate_bad_data;
    take(entry & 0xFF);
    const unsigned symbol = entry >> 16;
    if (symbol < 16) {
      lengths[filled++] = static_cast<std::uint8_t>(symbol);
      last_length = symbol;
      continue;
    }
    unsigned repeat;
    unsigned value = 0;
    if (symbol == 16) {
      if (!need(2)) return inflate_bad_data;
      repeat = 3 + take(2);
      value = last_length;
    } else if (symbol == 17) {
      if (!need(3)) return inflate_bad_data;
      repeat = 3 + take(3);
    } else {
      if (!need(7)) return inflate_bad_data;
      repeat = 11 + take(7);
    }
    if (filled + repeat > total) return inflate_bad_data;
    std::memset(lengths + filled, static_cast<int>(value), repeat);
    filled += repeat;
    last_length = value;
  }

  result = build_inflate_table(lengths, litlen_count, litlen_symbol_entries.data(), litlen_root_bits, litlen_format,
                               dynamic_->litlen);
  if (result != 0) return result;
  // An incomplete distance set is accepted: its unused codes decode as invalid.
  result = build_inflate_table(lengths + litlen_count, distance_count, distance_symbol_entries.data(),
                               distance_root_bits, distance_format, dynamic_->distance);
  if (result > 1) return result;
  return decode_symbols(*dynamic_);
}

// One symbol near the end of the input or of the window: looks at zero padding
// when the input has run out, but fails when a code needs a bit past the data.
int Inflater::decode_symbol_slow(const std::uint32_t *litlen, const std::uint32_t *distance) {
  refill_slow();
  std::uint64_t bits = bits_;
  unsigned used = 0;
  std::uint32_t entry = litlen[low_bits(bits, litlen_root_bits)];
  if ((entry & litlen_format.link) == litlen_format.link) {
    bits >>= entry & 0xFF;
    used += entry & 0xFF;
    entry = litlen[link_offset(entry) + low_bits(bits, (entry >> 8) & 0xF)];
  }
  if (entry & entry_literal) {
    used += entry & 0xFF;
    if (used > real_bits()) return inflate_bad_data;
    take(used);
    *out_++ = static_cast<std::uint8_t>(entry >> 8);
    return symbols_continue;
  }
  if (entry & entry_special) {
    if (!(entry & entry_end)) return inflate_bad_data;
    used += entry & 0xFF;
    if (used > real_bits()) return inflate_bad_data;
    take(used);
    return symbols_block_end;
  }
  const unsigned length = (entry >> 16) + extra_value(bits, entry);
  bits >>= entry & 0xFF;
  used += entry & 0xFF;
  entry = distance[low_bits(bits, distance_root_bits)];
  if ((entry & distance_format.link) == distance_format.link) {
    bits >>= entry & 0xFF;
    used += entry & 0xFF;
    entry = distance[link_offset(entry) + low_bits(bits, (entry >> 8) & 0xF)];
  }
  if (entry & distance_special) return inflate_bad_data;
  const std::size_t dist = (entry >> 16) + extra_value(bits, entry);
  used += entry & 0xFF;
  if (used > real_bits()) return inflate_bad_data;
  take(used);
  if (dist > static_cast<std::size_t>(out_ - history_start_)) return inflate_bad_data;
  copy_match(out_, dist, length);
  out_ += length;
  return symbols_continue;
}

// Literals decoded in one step with the failing or ending symbol may have
// filled the piece: it goes out first, as it would have the moment it filled.
int Inflater::finish_symbols(int status) {
  if (out_ >= piece_end_) hand_out_full_piece();
  return status;
}

// Input bytes the wide loop needs ahead: its refills load 8 bytes and take up
// to 7, three times before its first check and twice between checks.
constexpr std::ptrdiff_t fast_entry_input = 24;
constexpr std::ptrdiff_t fast_loop_input = 16;
// Symbols after the first that one step of the wide loop may begin: up to
// three literals, or two and a match. A step starts only where all of them
// begin inside the piece, so no symbol past a full piece is decoded before it
// goes out, and the input counted at a hand-out is what the piece took.
constexpr std::ptrdiff_t wide_step_reach = 2;

int Inflater::decode_symbols(const SymbolTables &tables) {
  for (;;) {
    if (out_ >= piece_end_) hand_out_full_piece();
    if (in_end_ - in_ >= fast_entry_input && piece_end_ - out_ > wide_step_reach) {
      const int status = decode_symbols_fast(tables);
      if (status == symbols_continue) continue;
      if (status != symbols_careful) return finish_symbols(status);
    }
    const int status = decode_symbol_slow(tables.litlen, tables.distance);
    if (status != symbols_continue) return finish_symbols(status);
  }
}

// Where the wide loop starts and ends: the bit buffer, the input and output
// positions, and the bounds it runs within.
struct WideState {
  std::uint64_t bits;
  unsigned count;
  const std::uint8_t *in;
  std::uint8_t *out;
  const std::uint8_t *in_limit;
  std::uint8_t *out_limit;
  const std::uint8_t *history;
};

// The wide loop: runs while the input has room for branch-free refills and
// `out_limit` (where a step could begin a symbol past the piece) is not reached. A refill leaves at least 56 bits counted, enough for a
// length and a distance with all their extra bits (48), or for three literals;
// and it fills all 64 bits with input, so after at most 49 bits dropped the
// buffer still holds the 15 bits of the next code: the next entry can be
// looked up before the refill that follows.
[[gnu::always_inline]] inline int decode_wide(WideState &state, const SymbolTables &tables) {
  constexpr std::uint64_t litlen_mask = (std::uint64_t{1} << litlen_root_bits) - 1;
  constexpr std::uint64_t distance_mask = (std::uint64_t{1} << distance_root_bits) - 1;
  const std::uint32_t *const litlen = tables.litlen;
  const std::uint32_t *const distance = tables.distance;
  std::uint64_t bits = state.bits;
  // The bit count is in the low 6 bits; entries are subtracted whole, so the
  // bits above hold junk until the loop ends.
  std::uint32_t count = state.count;
  const std::uint8_t *in = state.in;
  const std::uint8_t *const in_limit = state.in_limit;
  std::uint8_t *out = state.out;
  std::uint8_t *const out_limit = state.out_limit;
  const std::uint8_t *const history = state.history;
  int status = symbols_continue;

  // Tops the buffer up to 56..63 counted bits: the bytes that fit whole are
  // taken, the bits above them copy the next byte. The bits already there stay.
  const auto refill = [&] {
    bits |= load64(in) << (count & 63);
    in += 7 - ((count >> 3) & 7);
    count |= 56;
  };
  const auto drop = [&](std::uint32_t entry) {
    bits >>= entry & 63;
    count -= entry;
  };

  refill();
  std::uint32_t entry = litlen[bits & litlen_mask];
  do {
    if (entry & entry_literal) {
      // Up to three literals fit in one refill.
      drop(entry);
      *out++ = static_cast<std::uint8_t>(entry >> 8);
      entry = litlen[bits & litlen_mask];
      if (entry & entry_literal) {
        drop(entry);
        *out++ = static_cast<std::uint8_t>(entry >> 8);
        entry = litlen[bits & litlen_mask];
        if (entry & entry_literal) {
          drop(entry);
          *out++ = static_cast<std::uint8_t>(entry >> 8);
          entry = litlen[bits & litlen_mask];
          refill();
          continue;
        }
      }
      refill();
    }
    if (entry & entry_special) [[unlikely]] {
      // Nothing of a failing symbol is taken, as on the careful path.
      if (entry & entry_link) {
        const std::uint64_t rest = bits >> (entry & 63);
        const std::uint32_t sub = litlen[link_offset(entry) + low_bits(rest, (entry >> 8) & 0xF)];
        if (sub & (entry_literal | entry_end)) {
          bits = rest >> (sub & 63);
          count -= entry;
          count -= sub;
          if (sub & entry_end) {
            status = symbols_block_end;
            break;
          }
          *out++ = static_cast<std::uint8_t>(sub >> 8);
          entry = litlen[bits & litlen_mask];
          refill();
          continue;
        }
        status = (sub & entry_special) ? static_cast<int>(inflate_bad_data) : symbols_careful;
        break;
      }
      if (entry & entry_end) {
        drop(entry);
        status = symbols_block_end;
      } else {
        status = inflate_bad_data;
      }
      break;
    }
    // A length, then its distance; the bits are dropped once the distance
    // code is known to be valid.
    const unsigned length = (entry >> 16) + extra_value(bits, entry);
    std::uint64_t rest = bits >> (entry & 63);
    std::uint32_t dentry = distance[rest & distance_mask];
    if (dentry & distance_special) [[unlikely]] {
      if (!(dentry & distance_link)) {
        status = inflate_bad_data;
        break;
      }
      const std::uint64_t sub_rest = rest >> (dentry & 63);
      const std::uint32_t sub = distance[link_offset(dentry) + low_bits(sub_rest, (dentry >> 8) & 0xF)];
      if (sub & distance_special) {
        status = inflate_bad_data;
        break;
      }
      count -= dentry;
      rest = sub_rest;
      dentry = sub;
    }
    const std::size_t dist = (dentry >> 16) + extra_value(rest, dentry);
    bits = rest >> (dentry & 63);
    count -= entry;
    count -= dentry;
    if (dist > static_cast<std::size_t>(out - history)) [[unlikely]] {
      status = inflate_bad_data;
      break;
    }
    // The next entry is looked up while the copy runs.
    entry = litlen[bits & litlen_mask];
    refill();
    copy_match(out, dist, length);
    out += length;
  } while (in <= in_limit && out < out_limit);
  state.bits = bits;
  state.count = count & 63;
  state.in = in;
  state.out = out;
  return status;
}

int decode_wide_generic(WideState &state, const SymbolTables &tables) { return decode_wide(state, tables); }

// The same loop for processors with the BMI2 shifts and bit extraction, which
// shorten its steps; chosen at run time so the library runs everywhere.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__BMI2__)
[[gnu::target("bmi,bmi2")]] int decode_wide_bmi2(WideState &state, const SymbolTables &tables) {
  return decode_wide(state, tables);
}

using WideLoop = int (*)(WideState &, const SymbolTables &);

WideLoop wide_loop_for_processor() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") ? decode_wide_bmi2 : decode_wide_generic;
}

#endif

int Inflater::decode_symbols_fast(const SymbolTables &tables) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__BMI2__)
  static const WideLoop wide_loop = wide_loop_for_processor();
#else
  constexpr auto wide_loop = decode_wide_generic;
#endif
  WideState state{bits_, bit_count_, in_, out_, in_end_ - fast_loop_input, piece_end_ - wide_step_reach,
                  history_start_};
  const int status = wide_loop(state, tables);
  bits_ = state.bits;
  bit_count_ = state.count;
  in_ = state.in;
  out_ = state.out;
  return status;
}

}  // namespace

std::int16_t inflate_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> slide_window,
                           FixedTableCache &fixed_tables) {
  std::unique_ptr<std::uint8_t[]> own_window;
  std::uint8_t *window = slide_window.data();
  if (slide_window.size() < inflate_window_size) {
    own_window.reset(new (std::nothrow) std::uint8_t[inflate_window_size]);
    if (!own_window) {
      input.give_back(0);
      return inflate_out_of_memory;
    }
    window = own_window.get();
  }
  Inflater inflater(input, output, window, inflate_window_size, fixed_tables);
  const std::int16_t result = inflater.run();
  inflater.give_back_unused();
  return result;
}

DecodeResult decode_deflated(EntryDecoding &entry) {
  if (inflate_entry(entry.input, entry.output, entry.window, entry.fixed_tables) == inflate_ok) return {};
  return {DecodeResult::End::damaged, warning_bad_deflate};
}

}  // namespace untorvik32

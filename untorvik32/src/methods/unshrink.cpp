// Unshrinking of shrunk entries (method 1): LZW codes of 9 to 13 bits, the
// escape code 256 with its code-size increase and partial clear, strings
// rebuilt from prefix and suffix tables straight into the output buffer (or
// on the 8,192-byte stack when their length is not known beforehand).
#include <cstring>
#include <memory>
#include <new>

#include "decompression_codes.h"
#include "legacy_bit_input.h"
#include "legacy_methods.h"
#include "method_decoders.h"

namespace untorvik32 {
namespace {

constexpr unsigned escape_code = 256;
constexpr unsigned first_string_code = 257;
constexpr unsigned code_limit = 8192;  // codes are below this; also "no free code left"
constexpr unsigned first_code_size = 9;
constexpr unsigned last_code_size = 13;
constexpr unsigned stack_size = 8192;
constexpr std::int16_t free_code = -1;

enum : unsigned { escape_size_up = 1, escape_partial_clear = 2 };

struct UnshrinkTables {
  std::int16_t prefix[code_limit + 1];
  std::uint8_t suffix[code_limit + 1];
  // Length of each code's string when it was made; a later change of a
  // prefix code can make it wrong, so it only guides the fast path.
  std::uint16_t length[code_limit + 1];
  std::uint8_t stack[stack_size];
  std::uint8_t referenced[code_limit + 1];
  // One bit per free code, to find the next free code without a scan.
  std::uint64_t free_bits[code_limit / 64];
};

class Unshrinker {
 public:
  Unshrinker(DecoderInput &input, DecoderOutput &output, UnshrinkTables &tables, std::uint8_t *buffer)
      : bits_(input), output_(output), t_(tables), buffer_(buffer) {}

  std::int16_t run();

 private:
  // False at the end of the input: a code was due and not one more byte came.
  // A last code short of bits takes zeros for the missing ones.
  bool read_code(unsigned &code) {
    if (bits_.count() < code_size_) {
      const unsigned before = bits_.count();
      bits_.refill(false);
      if (bits_.count() == before) return false;
    }
    code = bits_.take_short(code_size_);
    return true;
  }
  void partial_clear();
  void mark_used(unsigned code) { t_.free_bits[code / 64] &= ~(std::uint64_t{1} << (code % 64)); }
  unsigned next_free_above(unsigned code) const;
  bool decode_in_place(unsigned code, unsigned previous, unsigned length);
  bool decode_on_stack(unsigned code, unsigned previous);
  void put(const std::uint8_t *bytes, std::size_t count);
  void hand_out_when_full() {
    if (filled_ < unshrink_hand_out_size) return;
    total_ += filled_;
    bits_.report_unused();
    output_.hand_out(std::span<const std::uint8_t>(buffer_, filled_), total_);
    filled_ = 0;
  }
  void finish();

  LegacyBitInput bits_;
  DecoderOutput &output_;
  UnshrinkTables &t_;
  std::uint8_t *buffer_;
  std::size_t filled_ = 0;
  std::uint64_t total_ = 0;
  unsigned code_size_ = first_code_size;
  unsigned next_free_ = first_string_code;
  std::uint8_t last_ = 0;       // first character of the last string
  unsigned last_length_ = 0;    // length of the last string
};

unsigned Unshrinker::next_free_above(unsigned code) const {
  unsigned from = code + 1;
  while (from < code_limit) {
    const std::uint64_t word = t_.free_bits[from / 64] >> (from % 64);
    if (word != 0) return from + static_cast<unsigned>(__builtin_ctzll(word));
    from = (from / 64 + 1) * 64;
  }
  return code_limit;
}

// Frees every string code from 257 below the next free code that no other
// code of that range uses as its prefix.
void Unshrinker::partial_clear() {
  std::int16_t *prefix = t_.prefix;
  std::uint8_t *referenced = t_.referenced;
  const unsigned end = next_free_;
  std::memset(referenced, 0, code_limit + 1);
  for (unsigned code = first_string_code; code < end; ++code) {
    const auto used = static_cast<unsigned>(prefix[code]);
    // Only codes of this range count: a prefix above it (which only damaged
    // data makes) must not keep a free code from being free. Others mark the
    // unused slot 0.
    referenced[(used >= first_string_code && used < end) ? used : 0] = 1;
  }
  for (unsigned code = first_string_code; code < end; ++code)
    prefix[code] = referenced[code] ? prefix[code] : free_code;
  for (unsigned code = first_string_code; code < end; ++code)
    t_.free_bits[code / 64] |= std::uint64_t{referenced[code] == 0} << (code % 64);
  next_free_ = next_free_above(first_string_code - 1);
}

void Unshrinker::put(const std::uint8_t *bytes, std::size_t count) {
  while (count > 0) {
    std::size_t piece = unshrink_hand_out_size - filled_;
    if (piece > count) piece = count;
    std::memcpy(buffer_ + filled_, bytes, piece);
    filled_ += piece;
    bytes += piece;
    count -= piece;
    hand_out_when_full();
  }
}

void Unshrinker::finish() {
  total_ += filled_;
  bits_.report_unused();
  output_.hand_out(std::span<const std::uint8_t>(buffer_, filled_), total_);
  filled_ = 0;
  bits_.give_back_unused();
}

// The string of `code` written straight into the output buffer, last
// character first, when it is `length` bytes long and fits. False (nothing
// kept) when the string turns out to have another length.
bool Unshrinker::decode_in_place(unsigned code, unsigned previous, unsigned length) {
  if (length == 0 || length > unshrink_hand_out_size - filled_) return false;
  const std::int16_t *const prefix = t_.prefix;
  const std::uint8_t *const suffix = t_.suffix;
  std::uint8_t *const first = buffer_ + filled_;
  std::uint8_t *out = first + length;
  if (prefix[code] == free_code) {
    *--out = last_;
    code = previous;
  }
  while (code >= first_string_code) {
    if (out == first) return false;
    const std::int16_t link = prefix[code];
    if (link == free_code) {
      *--out = last_;
      code = previous;
    } else {
      *--out = suffix[code];
      code = static_cast<std::uint16_t>(link);
    }
  }
  if (out != first + 1) return false;
  last_ = static_cast<std::uint8_t>(code);
  *first = last_;
  filled_ += length;
  last_length_ = length;
  hand_out_when_full();
  return true;
}

// The general way: the string gathered on the stack, then put out. False
// when it does not fit the stack (damaged data can chain codes into a loop).
bool Unshrinker::decode_on_stack(unsigned code, unsigned previous) {
  const std::int16_t *const prefix = t_.prefix;
  const std::uint8_t *const suffix = t_.suffix;
  std::uint8_t *const stack_end = t_.stack + stack_size;
  std::uint8_t *top = stack_end;
  if (prefix[code] == free_code) {
    *--top = last_;
    code = previous;
  }
  while (code >= first_string_code) {
    if (top == t_.stack) return false;
    const std::int16_t link = prefix[code];
    if (link == free_code) {
      *--top = last_;
      code = previous;
    } else {
      *--top = suffix[code];
      code = static_cast<std::uint16_t>(link);
    }
  }
  if (top == t_.stack) return false;
  last_ = static_cast<std::uint8_t>(code);
  *--top = last_;
  last_length_ = static_cast<unsigned>(stack_end - top);
  put(top, last_length_);
  return true;
}

std::int16_t Unshrinker::run() {
  std::int16_t *const prefix = t_.prefix;
  std::uint8_t *const suffix = t_.suffix;
  std::uint16_t *const length = t_.length;
  for (unsigned code = 0; code < escape_code; ++code) {
    prefix[code] = 0;
    suffix[code] = static_cast<std::uint8_t>(code);
    length[code] = 1;
  }
  for (unsigned code = escape_code; code <= code_limit; ++code) {
    prefix[code] = free_code;
    suffix[code] = 0;
    length[code] = 0;
  }
  for (unsigned word = 0; word < code_limit / 64; ++word) t_.free_bits[word] = ~std::uint64_t{0};
  t_.free_bits[escape_code / 64] &= ~std::uint64_t{0} << (first_string_code % 64);
  for (unsigned word = 0; word < escape_code / 64; ++word) t_.free_bits[word] = 0;

  unsigned code;
  if (!read_code(code)) {
    finish();
    return unshrink_ok;
  }
  unsigned previous = code;
  last_ = static_cast<std::uint8_t>(code);
  last_length_ = 1;
  put(&last_, 1);

  std::int16_t result = unshrink_ok;
  while (read_code(code)) {
    bool input_left = true;
    while (code == escape_code && input_left) {
      unsigned sub_code;
      if (!read_code(sub_code)) {
        input_left = false;
        break;
      }
      if (sub_code == escape_size_up) {
        if (code_size_ == last_code_size) {
          result = unshrink_bad_data;
          break;
        }
        ++code_size_;
      } else if (sub_code == escape_partial_clear) {
        partial_clear();
      }
      input_left = read_code(code);
    }
    if (!input_left || result != unshrink_ok) break;

    // The string comes out last character first. A code not yet defined
    // stands for the previous string plus that string's first character.
    const unsigned previous_length = last_length_;
    if (code < escape_code) {
      last_ = static_cast<std::uint8_t>(code);
      last_length_ = 1;
      buffer_[filled_++] = last_;
      hand_out_when_full();
    } else {
      const unsigned expected = prefix[code] == free_code ? last_length_ + 1 : length[code];
      if (!decode_in_place(code, previous, expected) && !decode_on_stack(code, previous)) {
        result = unshrink_bad_data;
        break;
      }
    }

    if (next_free_ < code_limit) {
      prefix[next_free_] = static_cast<std::int16_t>(previous);
      suffix[next_free_] = last_;
      length[next_free_] = static_cast<std::uint16_t>(previous_length + 1);
      mark_used(next_free_);
      next_free_ = next_free_above(next_free_);
    }
    previous = code;
  }
  finish();
  return result;
}

}  // namespace

std::int16_t unshrink_entry(DecoderInput &input, DecoderOutput &output, std::span<std::uint8_t> work) {
  std::unique_ptr<UnshrinkTables> tables(new (std::nothrow) UnshrinkTables);
  std::unique_ptr<std::uint8_t[]> own_buffer;
  std::uint8_t *buffer = work.data();
  if (work.size() < unshrink_hand_out_size) {
    own_buffer.reset(new (std::nothrow) std::uint8_t[unshrink_hand_out_size]);
    buffer = own_buffer.get();
  }
  if (!tables || buffer == nullptr) {
    input.give_back(0);
    return unshrink_out_of_memory;
  }
  Unshrinker unshrinker(input, output, *tables, buffer);
  return unshrinker.run();
}

DecodeResult decode_shrunk(EntryDecoding &entry) {
  if (unshrink_entry(entry.input, entry.output, entry.window) == unshrink_ok) return {};
  // Data no shrinker makes: the decoder stopped before the input's end.
  return {DecodeResult::End::damaged, warning_bad_legacy_data};
}

}  // namespace untorvik32

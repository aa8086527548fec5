// Unshrinking of shrunk entries (method 1): LZW codes of 9 to 13 bits, the
// escape code 256 with its code-size increase and partial clear, strings
// rebuilt on a stack from prefix and suffix tables.
#include <cstring>
#include <memory>
#include <new>

#include "legacy_bit_input.h"
#include "legacy_methods.h"

namespace untorvik32 {
namespace {

constexpr unsigned escape_code = 256;
constexpr unsigned first_string_code = 257;
constexpr unsigned code_limit = 8192;  // codes are below this; also "no free code left"
constexpr unsigned first_code_size = 9;
constexpr unsigned last_code_size = 13;
constexpr unsigned stack_size = 8192;
constexpr std::int16_t free_code = -1;
constexpr std::uint16_t clear_mark = 0x8000;

enum : unsigned { escape_size_up = 1, escape_partial_clear = 2 };

struct UnshrinkTables {
  std::int16_t prefix[code_limit + 1];
  std::uint8_t suffix[code_limit + 1];
  std::uint8_t stack[stack_size];
};

class Unshrinker {
 public:
  Unshrinker(InflateInput &input, InflateOutput &output, UnshrinkTables &tables, std::uint8_t *buffer)
      : bits_(input), output_(output), t_(tables), buffer_(buffer) {}

  std::int16_t run();

 private:
  bool read_code(unsigned &code);
  void partial_clear();
  void put(const std::uint8_t *bytes, std::size_t count);
  void finish();

  LegacyBitInput bits_;
  InflateOutput &output_;
  UnshrinkTables &t_;
  std::uint8_t *buffer_;
  std::size_t filled_ = 0;
  std::uint32_t total_ = 0;
  unsigned code_size_ = first_code_size;
  unsigned next_free_ = first_string_code;
};

// False at the end of the input: a code was due and not one more byte came.
// A last code short of bits takes zeros for the missing ones.
bool Unshrinker::read_code(unsigned &code) {
  if (bits_.count() < code_size_) {
    const unsigned before = bits_.count();
    bits_.refill(false);
    if (bits_.count() == before) return false;
  }
  code = bits_.take_short(code_size_);
  return true;
}

// Frees every string code from 257 below the next free code that no other
// code of that range uses as its prefix.
void Unshrinker::partial_clear() {
  std::int16_t *prefix = t_.prefix;
  const unsigned end = next_free_;
  for (unsigned code = first_string_code; code < end; ++code)
    prefix[code] = static_cast<std::int16_t>(static_cast<std::uint16_t>(prefix[code]) | clear_mark);
  for (unsigned code = first_string_code; code < end; ++code) {
    const unsigned used = static_cast<std::uint16_t>(prefix[code]) & ~unsigned{clear_mark};
    // Only codes of the marked range carry a mark: a prefix above it (which
    // only damaged data makes) must not turn a free code into a defined one.
    if (used >= first_string_code && used < end)
      prefix[used] = static_cast<std::int16_t>(static_cast<std::uint16_t>(prefix[used]) & ~unsigned{clear_mark});
  }
  for (unsigned code = first_string_code; code < end; ++code)
    if (static_cast<std::uint16_t>(prefix[code]) & clear_mark) prefix[code] = free_code;
  next_free_ = first_string_code;
  while (next_free_ < code_limit && prefix[next_free_] != free_code) ++next_free_;
}

void Unshrinker::put(const std::uint8_t *bytes, std::size_t count) {
  while (count > 0) {
    std::size_t piece = unshrink_hand_out_size - filled_;
    if (piece > count) piece = count;
    std::memcpy(buffer_ + filled_, bytes, piece);
    filled_ += piece;
    bytes += piece;
    count -= piece;
    if (filled_ == unshrink_hand_out_size) {
      total_ += static_cast<std::uint32_t>(filled_);
      output_.hand_out(std::span<const std::uint8_t>(buffer_, filled_), total_);
      filled_ = 0;
    }
  }
}

void Unshrinker::finish() {
  total_ += static_cast<std::uint32_t>(filled_);
  output_.hand_out(std::span<const std::uint8_t>(buffer_, filled_), total_);
  filled_ = 0;
  bits_.give_back_unused();
}

std::int16_t Unshrinker::run() {
  std::int16_t *const prefix = t_.prefix;
  std::uint8_t *const suffix = t_.suffix;
  std::uint8_t *const stack_end = t_.stack + stack_size;
  for (unsigned code = 0; code < escape_code; ++code) {
    prefix[code] = 0;
    suffix[code] = static_cast<std::uint8_t>(code);
  }
  for (unsigned code = escape_code; code <= code_limit; ++code) {
    prefix[code] = free_code;
    suffix[code] = 0;
  }

  unsigned code;
  if (!read_code(code)) {
    finish();
    return unshrink_ok;
  }
  unsigned previous = code;
  auto last = static_cast<std::uint8_t>(code);
  put(&last, 1);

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
    const unsigned incoming = code;
    std::uint8_t *top = stack_end;
    bool overflow = false;
    if (prefix[code] == free_code) {
      *--top = last;
      code = previous;
    }
    while (code >= first_string_code) {
      // Damaged data can chain codes into a loop: the stack bounds the walk.
      if (top == t_.stack) {
        overflow = true;
        break;
      }
      if (prefix[code] == free_code) {
        *--top = last;
        code = previous;
      } else {
        *--top = suffix[code];
        code = static_cast<std::uint16_t>(prefix[code]);
      }
    }
    if (overflow || top == t_.stack) {
      result = unshrink_bad_data;
      break;
    }
    last = static_cast<std::uint8_t>(code);
    *--top = last;
    put(top, static_cast<std::size_t>(stack_end - top));

    if (next_free_ < code_limit) {
      prefix[next_free_] = static_cast<std::int16_t>(previous);
      suffix[next_free_] = last;
      do {
        ++next_free_;
      } while (next_free_ < code_limit && prefix[next_free_] != free_code);
    }
    previous = incoming;
  }
  finish();
  return result;
}

}  // namespace

std::int16_t unshrink_entry(InflateInput &input, InflateOutput &output, std::span<std::uint8_t> work) {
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

}  // namespace untorvik32

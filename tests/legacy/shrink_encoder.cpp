// The test shrinker. Its code table follows the decoder's exactly: a new code
// joins the previous code and the first character of the next string, at the
// lowest free code, and is added only once that character is known.
#include "shrink_encoder.h"

#include <stdexcept>

#include "legacy_bit_writer.h"

namespace legacy_test {
namespace {

constexpr unsigned table_size = 8192;
constexpr unsigned first_string = 257;
constexpr int unused = -1;

class Shrinker {
 public:
  explicit Shrinker(const ShrinkOptions &options) : options_(options), parent_(table_size, unused),
        character_(table_size, 0), child_(std::size_t{table_size} * 256, 0) {
    for (unsigned code = 0; code < 256; ++code) {
      parent_[code] = 0;
      character_[code] = static_cast<std::uint8_t>(code);
    }
  }

  Shrunk run(std::span<const std::uint8_t> input) {
    bool have_previous = false;
    unsigned previous = 0;
    std::size_t since_clear = 0;
    std::size_t i = 0;
    while (i < input.size()) {
      if (have_previous) {
        const bool full = next_ == table_size;
        const bool scheduled = options_.clear_every != 0 && since_clear >= options_.clear_every &&
                               (options_.clear_with_codes_above || !codes_above_next());
        if ((full && options_.clear_when_full) || scheduled) {
          code(256);
          code(2);
          partial_clear();
          ++result_.partial_clears;
          since_clear = 0;
        }
        add(previous, input[i]);
      }
      unsigned found = input[i++];
      while (i < input.size()) {
        const std::uint16_t longer = child_[std::size_t{found} * 256 + input[i]];
        if (longer == 0) break;
        found = longer;
        ++i;
      }
      while (found >= (1u << size_)) {
        if (size_ == 13) throw std::logic_error("code above 13 bits");
        code(256);
        code(1);
        ++size_;
        ++result_.size_ups;
      }
      code(found);
      ++since_clear;
      previous = found;
      have_previous = true;
    }
    result_.data = out_.finish();
    result_.last_code_size = size_;
    return std::move(result_);
  }

 private:
  void code(unsigned value) { out_.bits(value, size_); }

  void add(unsigned prefix, std::uint8_t character) {
    if (next_ == table_size) return;
    parent_[next_] = static_cast<int>(prefix);
    character_[next_] = character;
    child_[std::size_t{prefix} * 256 + character] = static_cast<std::uint16_t>(next_);
    do {
      ++next_;
    } while (next_ < table_size && parent_[next_] != unused);
  }

  bool codes_above_next() const {
    for (unsigned code = next_; code < table_size; ++code)
      if (parent_[code] != unused) return true;
    return false;
  }

  // Codes of 257 up to the next free one that no code of that range extends
  // become free again.
  void partial_clear() {
    std::vector<bool> extended(table_size, false);
    for (unsigned code = first_string; code < next_; ++code) {
      const int parent = parent_[code];
      if (parent >= static_cast<int>(first_string) && parent < static_cast<int>(next_)) extended[parent] = true;
    }
    for (unsigned code = first_string; code < next_; ++code) {
      if (extended[code]) continue;
      std::uint16_t &link = child_[static_cast<std::size_t>(parent_[code]) * 256 + character_[code]];
      if (link == code) link = 0;
      parent_[code] = unused;
    }
    next_ = first_string;
    while (next_ < table_size && parent_[next_] != unused) ++next_;
  }

  ShrinkOptions options_;
  std::vector<int> parent_;
  std::vector<std::uint8_t> character_;
  std::vector<std::uint16_t> child_;  // (code, next character) -> longer code, 0 for none
  unsigned next_ = first_string;
  unsigned size_ = 9;
  LsbBitWriter out_;
  Shrunk result_;
};

}  // namespace

Shrunk shrink(std::span<const std::uint8_t> input, const ShrinkOptions &options) {
  Shrinker shrinker(options);
  return shrinker.run(input);
}

}  // namespace legacy_test

// The test shrinker. Its code table follows the decoder's exactly: a new code
// joins the previous code and the first character of the next string, at the
// lowest free code, and is added only once that character is known.
#include "shrink_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "legacy_bit_writer.h"

namespace legacy_test {
namespace {

constexpr unsigned table_size = 8192;
constexpr unsigned first_string = 257;
constexpr int unused = -1;

class Shrinker {
 public:
  explicit Shrinker(const ShrinkOptions &options)
      : options_(options), parent_(table_size, unused), character_(table_size, 0), literal_child_(256 * 256, unused),
        first_child_(table_size, unused),
        next_sibling_(table_size, unused) {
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
        const int longer = child(found, input[i]);
        if (longer == unused) break;
        found = static_cast<unsigned>(longer);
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

  // The code for `prefix` extended by `character`, or `unused`.
  int child(unsigned prefix, std::uint8_t character) const {
    if (prefix < 256) return literal_child_[prefix * 256 + character];
    for (int k = first_child_[prefix]; k != unused; k = next_sibling_[k])
      if (character_[k] == character) return k;
    return unused;
  }

  void link_child(unsigned code) {
    const auto parent = static_cast<unsigned>(parent_[code]);
    if (parent < 256) {
      literal_child_[parent * 256 + character_[code]] = static_cast<int>(code);
      return;
    }
    next_sibling_[code] = first_child_[parent];
    first_child_[parent] = static_cast<int>(code);
  }

  void add(unsigned prefix, std::uint8_t character) {
    if (next_ == table_size) return;
    parent_[next_] = static_cast<int>(prefix);
    character_[next_] = character;
    link_child(next_);
    end_of_used_ = std::max(end_of_used_, next_ + 1);
    do {
      ++next_;
    } while (next_ < table_size && parent_[next_] != unused);
  }

  bool codes_above_next() const { return end_of_used_ > next_; }

  // Codes of 257 up to the next free one that no code of that range extends
  // become free again.
  void partial_clear() {
    std::vector<bool> extended(next_, false);
    for (unsigned code = first_string; code < next_; ++code) {
      const int parent = parent_[code];
      if (parent >= static_cast<int>(first_string) && parent < static_cast<int>(next_)) extended[parent] = true;
    }
    for (unsigned code = first_string; code < next_; ++code) {
      if (extended[code]) continue;
      const auto parent = static_cast<unsigned>(parent_[code]);
      if (parent < 256 && literal_child_[parent * 256 + character_[code]] == static_cast<int>(code))
        literal_child_[parent * 256 + character_[code]] = unused;
      parent_[code] = unused;
    }
    // The lists of the string codes are made again from the codes left (a
    // code's prefix may be any code, freed ones included).
    const unsigned end = end_of_used_;
    std::fill(first_child_.begin() + first_string, first_child_.end(), unused);
    end_of_used_ = first_string;
    for (unsigned code = first_string; code < end; ++code) {
      if (parent_[code] == unused) continue;
      if (parent_[code] >= 256) link_child(code);
      end_of_used_ = code + 1;
    }
    next_ = first_string;
    while (next_ < table_size && parent_[next_] != unused) ++next_;
  }

  ShrinkOptions options_;
  std::vector<int> parent_;
  std::vector<std::uint8_t> character_;
  // The codes that extend each code by one character: a table for the bytes,
  // which have many, and linked lists for the string codes.
  std::vector<int> literal_child_;
  std::vector<int> first_child_;
  std::vector<int> next_sibling_;
  unsigned next_ = first_string;
  unsigned end_of_used_ = first_string;  // above the highest string code in use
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

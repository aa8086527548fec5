// Deterministic inputs for the legacy-method tests: text-like data from a
// small vocabulary, random bytes, and runs, each from a fixed seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace legacy_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes text_like(std::size_t size, std::uint32_t seed) {
  static const char *const words[] = {"the ",    "archive ", "of ",     "old ",     "records ", "and ",
                                      "files ",  "which ",   "were ",   "shrunk ",  "imploded ", "by ",
                                      "programs ", "in ",    "nineteen ", "ninety ", "\r\n",     "a ",
                                      "bulletin ", "board ", "system ", "backup ", "disk ",     "copy "};
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size + 16);
  while (out.size() < size) {
    const std::string word = words[rng() % (sizeof words / sizeof words[0])];
    out.insert(out.end(), word.begin(), word.end());
    if (rng() % 13 == 0) out.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
  }
  out.resize(size);
  return out;
}

inline Bytes random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto &b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Runs of one byte of random lengths (up to 2,000), the bytes from a small set.
inline Bytes runs(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) out.insert(out.end(), 1 + rng() % 2000, static_cast<std::uint8_t>("xyz\0"[rng() % 4]));
  out.resize(size);
  return out;
}

inline Bytes bytes_of(const std::string &text) { return Bytes(text.begin(), text.end()); }

}  // namespace legacy_test

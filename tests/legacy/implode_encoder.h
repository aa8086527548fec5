// A small imploder (method 6) for tests and benchmarks only: greedy matches in
// a 4 KiB or 8 KiB dictionary, literals raw or through a literal tree, and
// Shannon-Fano trees sent as run-length code lengths with complemented codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace legacy_test {

struct ImplodeOptions {
  bool dictionary_8k = true;
  bool literal_tree = true;
};

// The general purpose flag bits that announce the options.
std::uint16_t implode_flags(const ImplodeOptions &options);

unsigned minimum_match(const ImplodeOptions &options);
unsigned maximum_match(const ImplodeOptions &options);
unsigned maximum_distance(const ImplodeOptions &options);

struct ImplodeToken {
  bool literal = true;
  std::uint8_t byte = 0;
  unsigned length = 0;    // a match: minimum_match .. maximum_match
  unsigned distance = 0;  // a match: 1 .. maximum_distance
};

// Greedy parse of `input` into literals and matches.
std::vector<ImplodeToken> parse_implode_tokens(std::span<const std::uint8_t> input, const ImplodeOptions &options);

// The compressed data for `tokens`: the trees, then the codes.
std::vector<std::uint8_t> implode_tokens(const std::vector<ImplodeToken> &tokens, const ImplodeOptions &options);

std::vector<std::uint8_t> implode(std::span<const std::uint8_t> input, const ImplodeOptions &options);

// Code lengths (1..16, every symbol coded) for symbol counts, complete as a prefix code.
std::vector<std::uint8_t> tree_lengths(const std::vector<std::uint64_t> &counts);

}  // namespace legacy_test

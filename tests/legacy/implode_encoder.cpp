// The test imploder. Codes of one length rise with the symbol, shorter codes
// first; each is sent complemented, its first bit the most significant.
#include "implode_encoder.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

#include "legacy_bit_writer.h"

namespace legacy_test {
namespace {

// The length table keeps length - 1 in 4 bits, so it can only express lengths 1 to 16; the arrays
// in canonical_codes are sized by this.
constexpr unsigned longest_code = 16;

// Huffman code lengths; counts are halved until no code is longer than 16.
std::vector<std::uint8_t> huffman_lengths(std::vector<std::uint64_t> counts) {
  const std::size_t n = counts.size();
  // Each pass builds the tree with a min-queue of (weight, node) pairs, ties going to the lower
  // node index. Leaves are pushed first, so a leaf's node number is its symbol. Depths come from a
  // stack walk. Rounding up in the halving turns 5 into 3 and keeps 1 at 1, so no weight reaches
  // zero.
  for (;;) {
    struct Node {
      std::uint64_t weight;
      int left, right;
    };
    std::vector<Node> nodes;
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (std::size_t s = 0; s < n; ++s) {
      nodes.push_back({counts[s], -1, -1});
      queue.push({counts[s], static_cast<int>(s)});
    }
    while (queue.size() > 1) {
      auto a = queue.top();
      queue.pop();
      auto b = queue.top();
      queue.pop();
      nodes.push_back({a.first + b.first, a.second, b.second});
      queue.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
    }
    std::vector<std::uint8_t> lengths(n, 0);
    std::vector<std::pair<int, unsigned>> stack{{queue.top().second, 0}};
    unsigned deepest = 0;
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      // Only leaves have left below zero.
      if (nodes[node].left < 0) {
        lengths[node] = static_cast<std::uint8_t>(depth);
        deepest = std::max(deepest, depth);
      } else {
        stack.push_back({nodes[node].left, depth + 1});
        stack.push_back({nodes[node].right, depth + 1});
      }
    }
    if (deepest <= longest_code) return lengths;
    for (auto &c : counts) c = (c + 1) / 2;
  }
}

// next[length] is the first code of that length: one past the last shorter code, shifted left.
// Symbols take codes in symbol order. E.g. lengths {1, 2, 2} give next[1] = 0 and next[2] = 2, so
// the codes are 0, 10 and 11.
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t> &lengths) {
  unsigned per_length[longest_code + 1] = {};
  for (auto length : lengths) ++per_length[length];
  std::uint32_t next[longest_code + 2] = {};
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= longest_code; ++length) {
    code = (code + per_length[length - 1] * (length > 1 ? 1u : 0u)) << 1;
    next[length] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s) codes[s] = next[lengths[s]]++;
  return codes;
}

// lengths is declared before codes, so it is built first, as the initializer of codes needs.
struct Tree {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint32_t> codes;

  explicit Tree(const std::vector<std::uint64_t> &counts)
      : lengths(tree_lengths(counts)), codes(canonical_codes(lengths)) {}

  // Each byte holds one run of up to 16 equal lengths as (length - 1) | (run - 1) << 4, after a
  // byte of run count - 1; 256 symbols make at most 256 runs, so that count fits. E.g. 64 lengths
  // of 6 give 3, then 0xF5 four times.
  void write_lengths(LsbBitWriter &out) const {
    std::vector<std::uint8_t> runs;
    for (std::size_t s = 0; s < lengths.size();) {
      std::size_t run = 1;
      while (run < 16 && s + run < lengths.size() && lengths[s + run] == lengths[s]) ++run;
      runs.push_back(static_cast<std::uint8_t>((lengths[s] - 1) | ((run - 1) << 4)));
      s += run;
    }
    out.byte(static_cast<std::uint8_t>(runs.size() - 1));
    for (auto run : runs) out.byte(run);
  }

  // E.g. code 10 of length 2 goes out as 0, then 1.
  void write(LsbBitWriter &out, unsigned symbol) const {
    for (unsigned i = lengths[symbol]; i-- > 0;) out.put(((codes[symbol] >> i) & 1) ^ 1);
  }
};

// Raw low bits of distance - 1; the remaining 6 bits pick one of 64 distance codes, since 4095 >>
// 6 and 8191 >> 7 are both 63.
unsigned low_bits(const ImplodeOptions &options) { return options.dictionary_8k ? 7 : 6; }

}  // namespace

// Gives 0, 2, 4 or 6: 2 for the 8k dictionary, 4 for the literal tree.
std::uint16_t implode_flags(const ImplodeOptions &options) {
  return static_cast<std::uint16_t>((options.dictionary_8k ? 2 : 0) | (options.literal_tree ? 4 : 0));
}
unsigned minimum_match(const ImplodeOptions &options) { return options.literal_tree ? 3 : 2; }
unsigned maximum_match(const ImplodeOptions &options) { return minimum_match(options) + 63 + 255; }
unsigned maximum_distance(const ImplodeOptions &options) { return options.dictionary_8k ? 8192 : 4096; }

std::vector<std::uint8_t> tree_lengths(const std::vector<std::uint64_t> &counts) {
  // E.g. a count of 0 becomes weight 1 and a count of 1 becomes 5, so any used symbol outweighs
  // every unused one.
  std::vector<std::uint64_t> weights(counts);
  // Every symbol needs a code: the length table cannot say "unused".
  for (auto &w : weights) w = w * 4 + 1;
  return huffman_lengths(weights);
}

// Greedy parse: at each position it tries up to 48 earlier positions with the same next two bytes,
// newest first. It keeps the longest match within reach and the length limit, and emits it if it
// is at least the shortest match, else one literal. Every position covered goes into the chains. A
// match may overlap the bytes it produces.
std::vector<ImplodeToken> parse_implode_tokens(std::span<const std::uint8_t> input, const ImplodeOptions &options) {
  constexpr int chain_limit = 48;
  const unsigned shortest = minimum_match(options);
  const unsigned longest = maximum_match(options);
  const unsigned reach = maximum_distance(options);
  // Chains of earlier positions by their first two bytes.
  std::vector<int> head(65536, -1);
  std::vector<int> previous(input.size(), -1);
  const auto key = [&](std::size_t at) { return (unsigned{input[at]} << 8) | input[at + 1]; };
  const auto insert = [&](std::size_t at) {
    // The last byte has no two-byte key, so it is never chained, and it is always parsed as a
    // literal.
    if (at + 1 >= input.size()) return;
    previous[at] = head[key(at)];
    head[key(at)] = static_cast<int>(at);
  };

  std::vector<ImplodeToken> tokens;
  std::size_t at = 0;
  while (at < input.size()) {
    unsigned best_length = 0, best_distance = 0;
    if (at + 1 < input.size()) {
      int candidate = head[key(at)];
      const std::size_t limit = std::min<std::size_t>(longest, input.size() - at);
      for (int chain = 0; candidate >= 0 && chain < chain_limit; ++chain, candidate = previous[candidate]) {
        const std::size_t distance = at - static_cast<std::size_t>(candidate);
        // Chains run newest first, so every later candidate is farther still.
        if (distance > reach) break;
        std::size_t length = 0;
        while (length < limit && input[candidate + length] == input[at + length]) ++length;
        if (length > best_length) {
          best_length = static_cast<unsigned>(length);
          best_distance = static_cast<unsigned>(distance);
          if (length == limit) break;
        }
      }
    }
    if (best_length >= shortest) {
      tokens.push_back({false, 0, best_length, best_distance});
      for (unsigned k = 0; k < best_length; ++k) insert(at + k);
      at += best_length;
    } else {
      tokens.push_back({true, input[at], 0, 0});
      insert(at);
      ++at;
    }
  }
  return tokens;
}

// Counts every symbol first, so the trees fit exactly these tokens, including hand-made ones. Then
// it writes the tables and, for each token, a 1 bit with its byte, or a 0 bit with raw low
// distance bits, distance code, length code and an extra byte for code 63. E.g. 4k, distance 100,
// length shortest + 70: low 35, code 1, length code 63, extra byte 7.
std::vector<std::uint8_t> implode_tokens(const std::vector<ImplodeToken> &tokens, const ImplodeOptions &options) {
  const unsigned shortest = minimum_match(options);
  const unsigned low = low_bits(options);
  std::vector<std::uint64_t> literal_counts(256, 0), length_counts(64, 0), distance_counts(64, 0);
  for (const auto &t : tokens) {
    if (t.literal) {
      ++literal_counts[t.byte];
      continue;
    }
    if (t.length < shortest || t.length > maximum_match(options) || t.distance < 1 ||
        t.distance > maximum_distance(options))
      throw std::invalid_argument("match out of range");
    ++length_counts[std::min(t.length - shortest, 63u)];
    ++distance_counts[(t.distance - 1) >> low];
  }
  const Tree literals(literal_counts), lengths(length_counts), distances(distance_counts);

  LsbBitWriter out;
  if (options.literal_tree) literals.write_lengths(out);
  lengths.write_lengths(out);
  distances.write_lengths(out);
  for (const auto &t : tokens) {
    if (t.literal) {
      out.put(1);
      if (options.literal_tree)
        literals.write(out, t.byte);
      else
        out.byte(t.byte);
      continue;
    }
    out.put(0);
    out.bits((t.distance - 1) & ((1u << low) - 1), low);
    distances.write(out, (t.distance - 1) >> low);
    const unsigned length_code = std::min(t.length - shortest, 63u);
    lengths.write(out, length_code);
    if (length_code == 63) out.byte(static_cast<std::uint8_t>(t.length - shortest - 63));
  }
  return out.finish();
}

std::vector<std::uint8_t> implode(std::span<const std::uint8_t> input, const ImplodeOptions &options) {
  return implode_tokens(parse_implode_tokens(input, options), options);
}

}  // namespace legacy_test

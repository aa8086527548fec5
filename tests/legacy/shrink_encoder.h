// A small shrinker (method 1) for tests and benchmarks only: greedy LZW with
// codes of 9 to 13 bits, code-size increases sent as they become needed, and
// partial clears when the code table is full or on a fixed schedule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace legacy_test {

struct ShrinkOptions {
  bool clear_when_full = true;  // a partial clear once all codes up to 8,191 are in use
  // Also a partial clear after every this many codes (0: never), as soon as no
  // code at or above the next free one is in use.
  std::size_t clear_every = 0;
  // Scheduled clears without waiting: string codes above the next free one
  // then survive the clear unexamined. Decoders differ on such streams (7-Zip
  // reads them otherwise); a shrinker that clears only a full table never
  // makes one.
  bool clear_with_codes_above = false;
};

struct Shrunk {
  std::vector<std::uint8_t> data;
  unsigned size_ups = 0;        // escapes 256, 1 sent
  unsigned partial_clears = 0;  // escapes 256, 2 sent
  unsigned last_code_size = 9;
};

Shrunk shrink(std::span<const std::uint8_t> input, const ShrinkOptions &options = {});

}  // namespace legacy_test

// A plain model of the match finder for the tests: single-link hash chains,
// 16-bit window positions, the greedy and lazy loops and the block-end rules,
// written for reading rather than speed. It gives the symbols, block by block,
// that the encoder's output must carry.
#pragma once

#include <cstdint>
#include <vector>

#include "deflate_stream_reader.h"

namespace torvik32::testing {

// The literals and matches of each block that a level (1..3) produces for
// `input` when every read is filled completely.
std::vector<std::vector<DecodedSymbol>> reference_parse(const std::vector<uint8_t> &input, int level);

}  // namespace torvik32::testing

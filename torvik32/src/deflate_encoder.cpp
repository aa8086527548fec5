// The Deflate encoder's entry point: owns the run's match finder and block coder
// and drives one entry through them with the loop its level asks for.
#include "deflate_encoder.h"

#include <algorithm>

#include "block_coder.h"
#include "match_finder.h"

namespace torvik32 {

struct DeflateEncoder::Buffers {
  MatchFinder match_finder;
  BlockCoder block_coder;
};

DeflateEncoder::DeflateEncoder() = default;
DeflateEncoder::~DeflateEncoder() = default;

DeflateEntryResult DeflateEncoder::compress(int level, bool output_is_seekable, const DeflateReader &read,
                                            const DeflateWriter &write, DeflateEntryFields &fields) {
  if (!buffers_) buffers_ = std::make_unique<Buffers>();
  level = std::clamp(level, 1, 3);
  fields.method = 8;
  fields.internal_attributes = 2;

  BlockCoder &coder = buffers_->block_coder;
  MatchFinder &finder = buffers_->match_finder;
  coder.init_block_coder(&fields.internal_attributes, &fields.method, output_is_seekable, &write);
  finder.init_match_finder(level, &fields.general_purpose_flags, &read);
  DeflateEntryResult result;
  result.compressed_size = level < 2 ? finder.deflate_greedy(coder) : finder.deflate_lazy(coder);
  result.input_size = finder.input_size();
  return result;
}

void DeflateEncoder::release() { buffers_.reset(); }

}  // namespace torvik32

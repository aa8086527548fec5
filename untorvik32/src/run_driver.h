// The decompression run behind Untorvik: pattern lists, the job on one archive
// or memory image, the result and the reset of the options at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "untorvik_state.h"

namespace untorvik32 {

struct PatternLists {
  std::vector<std::string> include;  // never empty: "*.*" when nothing was given
  std::vector<std::string> exclude;
};

// The include and exclude lists of a run from the state's texts and list files.
PatternLists build_pattern_lists(const UntorvikState &state);

// Runs the job that `state` describes: -1 without archive name, -2 when the
// run's buffers cannot be obtained; otherwise the bytes placed in the memory
// target when one is set, else the entries processed. Resets the options.
int32_t run_untorvik(UntorvikState &state);

}  // namespace untorvik32

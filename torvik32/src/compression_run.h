// The compression run: `Torvik`'s entry step (option checks, include and
// exclude lists) and the archive update that writes the new archive into a
// temporary file and puts it in place only when everything succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "torvik_state.h"

namespace torvik32 {

// The archive name as the run uses it: "/" made "\", and ".ZIP" (".EXE" when
// building a self-extractor) appended when the last component has no ".".
std::string complete_archive_name(const std::string &name, bool build_sfx);

// Performs one run on `state` and returns its result (entries processed, or
// -1 without an archive name and memory output). The options are reset at
// the end of every run that got past its first check.
int32_t run_torvik(TorvikState &state);

}  // namespace torvik32

// Building a self-extractor: the stub copied from the stub library's resource
// in front of the first entry, and the block of extraction settings appended
// after the end record.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive_output.h"
#include "torvik_state.h"

namespace torvik32 {

// Where the stub comes from: a library file loaded by name, and its resource.
inline constexpr std::string_view stub_library_name = "torsfx32.dll";
inline constexpr std::string_view stub_resource_name = "SFXdos16";
inline constexpr std::string_view stub_resource_type = "TEXT";

// Writes the stub to `output` (before anything else, so that every offset
// written later counts it) and sets `stub_length` to its full 32-bit length.
// True when a stub was written; false, with nothing written, when the library
// or its resource is missing (the run then builds the archive without a stub).
// A failed write shows in the output's sticky error. A memory image never
// gets here: it has no room for a stub.
bool WriteStub(ArchiveOutput &output, uint32_t &stub_length, std::string_view library_name = stub_library_name);

// Appends the settings block for the SFX options of `state`.
bool WriteSettingsBlock(ArchiveOutput &output, const TorvikState &state);

// False when an SFX text is longer than the block's one-byte length can
// describe; such settings are refused rather than written cut short.
bool sfx_settings_fit(const TorvikState &state);

}  // namespace torvik32

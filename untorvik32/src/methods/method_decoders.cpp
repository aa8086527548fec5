// The rows of the method table. A new method is a decoder in its own file
// and one row here; extraction and the run's method checks only look rows up.
#include "method_decoders.h"

#include <algorithm>
#include <array>

#include "common/zip_format.h"

namespace untorvik32 {
namespace {

// What the records and the traditional encryption need: version 2.0.
constexpr std::uint8_t records_version = 20;

constexpr std::array<MethodDecoder, 4> method_decoders{{
    {common::method_stored, 10, &decode_stored},
    {common::method_shrunk, 10, &decode_shrunk},
    {common::method_imploded, 10, &decode_imploded},
    {common::method_deflated, 20, &decode_deflated},
}};

}  // namespace

const MethodDecoder *find_method_decoder(std::uint16_t method) {
  for (const MethodDecoder &row : method_decoders)
    if (row.method == method) return &row;
  return nullptr;
}

std::uint8_t version_met_for(std::uint16_t method) {
  const MethodDecoder *row = find_method_decoder(method);
  return row == nullptr ? records_version : std::max(records_version, row->version_needed);
}

bool version_explained_by_zip64(std::uint8_t version_needed, std::uint16_t method) {
  return version_needed == common::version_needed_zip64 && version_met_for(method) <= version_needed;
}

}  // namespace untorvik32

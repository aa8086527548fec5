// WriteStub and WriteSettingsBlock. The stub library is loaded only for the
// copy and released at once; the block's layout lives with the stub's reader
// in common/sfx_settings.h.
#include "self_extractor.h"

#include "common/sfx_settings.h"
#include "platform/library_loader.h"

namespace torvik32 {
namespace {

common::SfxSettings settings_of(const TorvikState &state) {
  common::SfxSettings settings;
  settings.restore_structure = state.sfx_restore_structure;
  if (!state.sfx_extract_to.empty()) settings.extract_to = state.sfx_extract_to;
  if (!state.sfx_auto_execute.empty()) settings.auto_execute = state.sfx_auto_execute;
  settings.password_prompt = state.sfx_auto_password_prompt;
  return settings;
}

}  // namespace

bool WriteStub(ArchiveOutput &output, uint32_t &stub_length, std::string_view library_name) {
  stub_length = 0;
  platform::LoadedLibrary library;
  if (!platform::succeeded(library.load(library_name))) return false;
  const void *bytes = nullptr;
  uint32_t size = 0;
  if (!platform::succeeded(library.find_resource(stub_resource_name, stub_resource_type, bytes, size))) return false;
  // The full length: a stub of 64 KiB or more must not be cut to 16 bits,
  // or the program and every offset after it would be wrong.
  output.write(bytes, size);
  stub_length = size;
  return true;
}

bool WriteSettingsBlock(ArchiveOutput &output, const TorvikState &state) {
  std::vector<unsigned char> block = common::encode_sfx_settings(settings_of(state));
  return output.write(block.data(), block.size());
}

bool sfx_settings_fit(const TorvikState &state) {
  return state.sfx_extract_to.size() <= common::sfx_text_limit &&
         state.sfx_auto_execute.size() <= common::sfx_text_limit;
}

}  // namespace torvik32

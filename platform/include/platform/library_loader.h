// Loading another library by file name and reading one of its resources. The
// loaded library exports the lookup function named resource_lookup_symbol,
// which gives a resource's bytes by name and type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform_api.h"
#include "platform/status.h"

namespace platform {

// The function a resource library exports: the bytes of the resource `name`
// of type `type` and their count, or nullptr when it has no such resource. The
// bytes stay valid while the library is loaded.
using ResourceLookup = const void *(PLATFORM_CALL *)(const char *name, const char *type,
                                                     uint32_t *size);
inline constexpr const char *resource_lookup_symbol = "TorvikFindResource";

// One loaded library; unloaded by the destructor. Move-only.
class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  ~LoadedLibrary();
  LoadedLibrary(LoadedLibrary &&other) noexcept;
  LoadedLibrary &operator=(LoadedLibrary &&other) noexcept;
  LoadedLibrary(const LoadedLibrary &) = delete;
  LoadedLibrary &operator=(const LoadedLibrary &) = delete;

  // Loads a library by file name. A name with a separator is a library path;
  // a bare name such as `torsfx32.dll` is tried as given and as
  // `libtorsfx32.so` / `torsfx32.so` (letter case ignored), first in the
  // directory of the module holding this code, then in the program's
  // directory, then on the loader's search path. not_found when no candidate
  // loads.
  Status load(std::string_view file_name);

  bool is_loaded() const { return handle_ != nullptr; }

  // Finds a resource through the library's lookup function. not_found when the
  // library has no lookup function or no such resource, not_open when no
  // library is loaded; `bytes` and `size` are left unchanged then.
  Status find_resource(std::string_view name, std::string_view type, const void *&bytes,
                       uint32_t &size) const;

  // Unloads the library (resource bytes become invalid).
  void unload();

 private:
  void *handle_ = nullptr;
};

}  // namespace platform

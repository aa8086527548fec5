// A shared library bound by name at run time: opened by the host's loader as
// a program would have it linked, and its exported functions looked up one
// by one, for a program that must start even when the library is missing.
#pragma once

#include <string>

namespace platform {

// One opened library; closed by the destructor. Move-only.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary &&other) noexcept;
  DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
  DynamicLibrary(const DynamicLibrary &) = delete;
  DynamicLibrary &operator=(const DynamicLibrary &) = delete;

  // Opens `file`, closing any library held before: a name without "/" is
  // found by the loader's own search (the program's run path, the library
  // path setting, the system's folders), a name with "/" is that file. False
  // when it cannot be opened.
  bool open(const std::string &file);

  bool is_open() const { return handle_ != nullptr; }

  // The address of the function the library exports as `name`; nullptr when
  // it exports none or no library is open.
  void *function(const char *name) const;

  // Closes the library: addresses found in it become invalid.
  void close();

 private:
  void *handle_ = nullptr;
};

}  // namespace platform

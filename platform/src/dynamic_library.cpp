// Binding a library by name with dlopen and dlsym.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

DynamicLibrary::~DynamicLibrary() { close(); }

// The source is left with a null handle, so only one object ever calls dlclose on a given library.
DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool DynamicLibrary::open(const std::string &file) {
  close();
  // Any earlier library is released first; RTLD_NOW resolves every symbol at load time, so a
  // library with unresolved references fails here rather than at a later call through function.
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void *DynamicLibrary::function(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DynamicLibrary::close() {
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace platform

// Loading a library by file name with dlopen, and reading a resource through
// the lookup function the library exports.
#include "platform/library_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "host_names.h"
#include "platform/paths.h"

namespace platform {

namespace {

// Everything before the last '/'; empty for a name without one, and also for a file directly under
// "/", which load then skips.
std::string directory_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The directory of the module (program or shared library) holding this code.
std::string own_module_directory() {
  Dl_info info{};
  // dladdr, given this function's own address, names the file of the module that contains it; an
  // empty result means it could not tell.
  if (dladdr(reinterpret_cast<void *>(&own_module_directory), &info) == 0 || !info.dli_fname) return {};
  return directory_of(info.dli_fname);
}

std::string program_directory() {
  std::string buffer(4096, '\0');
  // readlink adds no terminator, so the buffer is cut to the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  buffer.resize(static_cast<std::size_t>(length));
  return directory_of(buffer);
}

// `torsfx32.dll` is also looked for under the host's own library names.
std::vector<std::string> candidate_names(std::string_view file_name) {
  std::vector<std::string> names{std::string(file_name)};
  // The suffix test ignores letter case; e.g. "foo.DLL" gives "foo.DLL", "libfoo.so" and "foo.so",
  // tried in that order.
  if (file_name.size() > 4 && host_names::equal_ignoring_case(file_name.substr(file_name.size() - 4), ".dll")) {
    std::string stem(file_name.substr(0, file_name.size() - 4));
    names.push_back("lib" + stem + ".so");
    names.push_back(stem + ".so");
  }
  return names;
}

bool is_regular_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

LoadedLibrary::~LoadedLibrary() { unload(); }

// The moved-from object is left with a null handle, so its destructor closes nothing.
LoadedLibrary::LoadedLibrary(LoadedLibrary &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

LoadedLibrary &LoadedLibrary::operator=(LoadedLibrary &&other) noexcept {
  if (this != &other) {
    // The library this object held is closed before it takes over the other's handle.
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Status LoadedLibrary::load(std::string_view file_name) {
  // Any library loaded before is closed first, even when this load then fails.
  unload();
  if (file_name.empty()) return Status::invalid_argument;
  // A name with a separator or drive colon is a path: it is mapped to the host and loaded from
  // there only, without the alternative names.
  if (file_name.find_first_of("\\/:") != std::string_view::npos) {
    auto host = to_host_path(file_name);
    if (!host || !is_regular_file(*host)) return Status::not_found;
    handle_ = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ ? Status::ok : Status::not_found;
  }
  std::vector<std::string> names = candidate_names(file_name);
  // Search order: the directory of the module holding this code, then the program's directory,
  // each with every candidate name; last, the bare names through dlopen's own search.
  for (const std::string &directory : {own_module_directory(), program_directory()}) {
    if (directory.empty()) continue;
    for (const auto &name : names) {
      // Library names are not case-sensitive on the original platform.
      std::string path = directory + "/" + name;
      if (!is_regular_file(path)) {
        // When the exact spelling is absent, an entry differing only in letter case is used
        // instead.
        std::string other = host_names::find_name_ignoring_case(directory, name);
        if (other.empty()) continue;
        path = directory + "/" + other;
      }
      if (is_regular_file(path) && (handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) return Status::ok;
    }
  }
  for (const auto &name : names) {
    // A name without '/' makes dlopen search the system's library paths.
    if ((handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))) return Status::ok;
  }
  return Status::not_found;
}

Status LoadedLibrary::find_resource(std::string_view name, std::string_view type, const void *&bytes,
                                    uint32_t &size) const {
  if (!handle_) return Status::not_open;
  // The library must export a lookup function under resource_lookup_symbol; without one the
  // resource counts as not found.
  auto lookup = reinterpret_cast<ResourceLookup>(dlsym(handle_, resource_lookup_symbol));
  if (!lookup) return Status::not_found;
  // Copies hand the lookup null-terminated strings, which a string_view does not promise.
  std::string name_text(name), type_text(type);
  uint32_t found_size = 0;
  const void *found = lookup(name_text.c_str(), type_text.c_str(), &found_size);
  if (!found) return Status::not_found;
  // The outputs are written only on success.
  bytes = found;
  size = found_size;
  return Status::ok;
}

void LoadedLibrary::unload() {
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace platform

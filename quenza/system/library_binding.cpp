// Binding by name: the library file is opened at the first call of any of
// its functions and each function is looked up at its own first call. This
// is the application's only use of the dynamic loader.
#include "system/library_binding.h"

#include <map>

#include "platform/dynamic_library.h"

namespace quenza {

BindingError::BindingError(const std::string &file, const std::string &function)
    : std::runtime_error("cannot bind " + function + " from " + file), file_(file), function_(function) {}

namespace {

class LibraryFile {
 public:
  explicit LibraryFile(std::string file) : file_(std::move(file)) {}
  ~LibraryFile() { unload(); }

  void rename(const std::string &file) {
    unload();
    file_ = file;
  }

  // The function's address, or nullptr when the file or function is missing.
  void *find(const char *function) {
    auto known = functions_.find(function);
    if (known != functions_.end()) return known->second;
    if (!library_.is_open() && !library_.open(file_)) return nullptr;
    void *address = library_.function(function);
    if (address != nullptr) functions_.emplace(function, address);
    return address;
  }

  void *bind(const char *function) {
    void *address = find(function);
    if (address == nullptr) throw BindingError(file_, function);
    return address;
  }

 private:
  void unload() {
    functions_.clear();
    library_.close();
  }

  std::string file_;
  platform::DynamicLibrary library_;
  std::map<std::string, void *, std::less<>> functions_;
};

LibraryFile &torvik_file() {
  static LibraryFile file(torvik_library_file);
  return file;
}

LibraryFile &untorvik_file() {
  static LibraryFile file(untorvik_library_file);
  return file;
}

// The type of the C API's function of the same name.
template <typename Function>
Function bind_as(LibraryFile &file, const char *name) {
  return reinterpret_cast<Function>(file.bind(name));
}

}  // namespace

void set_library_files(const std::string &torvik_file_name, const std::string &untorvik_file_name) {
  torvik_file().rename(torvik_file_name);
  untorvik_file().rename(untorvik_file_name);
}

bool library_function_available(bool decompression, const char *function) {
  return (decompression ? untorvik_file() : torvik_file()).find(function) != nullptr;
}

// Each wrapper binds the function of its own name with the type the public
// header declares for it.
#define QUENZA_BIND(file, name) bind_as<decltype(&::name)>(file(), #name)

namespace bound {
void Torvik_Initialise() { QUENZA_BIND(torvik_file, Torvik_Initialise)(); }
int16_t Torvik_SetParentWindowHandle(void *window) {
  return QUENZA_BIND(torvik_file, Torvik_SetParentWindowHandle)(window);
}
int16_t Torvik_InstallCallback(TorvikCallback callback) {
  return QUENZA_BIND(torvik_file, Torvik_InstallCallback)(callback);
}
int16_t Torvik_Span(int32_t flag) { return QUENZA_BIND(torvik_file, Torvik_Span)(flag); }
int16_t Torvik_ArchiveName(const char *name) { return QUENZA_BIND(torvik_file, Torvik_ArchiveName)(name); }
int16_t Torvik_SetCompressionLevel(int32_t level) {
  return QUENZA_BIND(torvik_file, Torvik_SetCompressionLevel)(level);
}
int16_t Torvik_Recurse(int32_t flag) { return QUENZA_BIND(torvik_file, Torvik_Recurse)(flag); }
int16_t Torvik_IncludeListFile(const char *path) {
  return QUENZA_BIND(torvik_file, Torvik_IncludeListFile)(path);
}
int16_t Torvik_Include(const char *patterns) {
  return QUENZA_BIND(torvik_file, Torvik_Include)(patterns);
}
int16_t Torvik_Delete(int32_t flag) { return QUENZA_BIND(torvik_file, Torvik_Delete)(flag); }
int32_t Torvik() { return QUENZA_BIND(torvik_file, Torvik)(); }

void Untorvik_Initialise() { QUENZA_BIND(untorvik_file, Untorvik_Initialise)(); }
int16_t Untorvik_SetParentWindowHandle(void *window) {
  return QUENZA_BIND(untorvik_file, Untorvik_SetParentWindowHandle)(window);
}
int16_t Untorvik_InstallCallback(UntorvikCallback callback) {
  return QUENZA_BIND(untorvik_file, Untorvik_InstallCallback)(callback);
}
int16_t Untorvik_RestoreStructure(int32_t flag) {
  return QUENZA_BIND(untorvik_file, Untorvik_RestoreStructure)(flag);
}
int16_t Untorvik_Overwrite(int32_t mode) { return QUENZA_BIND(untorvik_file, Untorvik_Overwrite)(mode); }
int16_t Untorvik_ArchiveName(const char *path) {
  return QUENZA_BIND(untorvik_file, Untorvik_ArchiveName)(path);
}
int16_t Untorvik_View(int32_t flag) { return QUENZA_BIND(untorvik_file, Untorvik_View)(flag); }
int16_t Untorvik_ExtractTo(const char *folder) {
  return QUENZA_BIND(untorvik_file, Untorvik_ExtractTo)(folder);
}
int16_t Untorvik_Include(const char *patterns) {
  return QUENZA_BIND(untorvik_file, Untorvik_Include)(patterns);
}
int32_t Untorvik() { return QUENZA_BIND(untorvik_file, Untorvik)(); }
}  // namespace bound

}  // namespace quenza

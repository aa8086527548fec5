// The application's binding of the two libraries: every function is looked up
// by name in libtorvik32.so / libuntorvik32.so at its first call, so a missing
// library or function is found when it is first needed, not at start-up.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "torvik32.h"
#include "untorvik32.h"

namespace quenza {

// Raised by a bound call whose library file cannot be loaded or that lacks
// the function.
class BindingError : public std::runtime_error {
 public:
  BindingError(const std::string &file, const std::string &function);
  const std::string &file() const { return file_; }
  const std::string &function() const { return function_; }

 private:
  std::string file_;
  std::string function_;
};

// The libraries by their SONAME, which the run-time packages install (the
// plain .so names are development links).
inline constexpr const char *torvik_library_file = "libtorvik32.so.0";
inline constexpr const char *untorvik_library_file = "libuntorvik32.so.0";

// Chooses other library files (a name for the loader's search, or a path) and
// forgets every binding made so far. Tests use it for a missing library or a
// recording stand-in.
void set_library_files(const std::string &torvik_file, const std::string &untorvik_file);

// True when the function can be bound now (tests skip on false).
bool library_function_available(bool decompression, const char *function);

// The bound functions, with the C API's names and types. Each throws
// BindingError when it cannot be bound.
namespace bound {
void Torvik_Initialise();
int16_t Torvik_SetParentWindowHandle(void *window);
int16_t Torvik_InstallCallback(TorvikCallback callback);
int16_t Torvik_Span(int32_t flag);
int16_t Torvik_ArchiveName(const char *name);
int16_t Torvik_SetCompressionLevel(int32_t level);
int16_t Torvik_Recurse(int32_t flag);
int16_t Torvik_IncludeListFile(const char *path);
int16_t Torvik_Include(const char *patterns);
int16_t Torvik_Delete(int32_t flag);
int32_t Torvik();

void Untorvik_Initialise();
int16_t Untorvik_SetParentWindowHandle(void *window);
int16_t Untorvik_InstallCallback(UntorvikCallback callback);
int16_t Untorvik_RestoreStructure(int32_t flag);
int16_t Untorvik_Overwrite(int32_t mode);
int16_t Untorvik_ArchiveName(const char *path);
int16_t Untorvik_View(int32_t flag);
int16_t Untorvik_ExtractTo(const char *folder);
int16_t Untorvik_Include(const char *patterns);
int32_t Untorvik();
}  // namespace bound

}  // namespace quenza

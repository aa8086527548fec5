// The decompression library's exported option setters, getters and the
// configuration file: thin wrappers over UntorvikState that never let an
// exception cross the C API.
#include <algorithm>
#include <string>

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "untorvik32.h"
#include "untorvik_state.h"

namespace {

// Every export reads and writes the state that untorvik_state() returns, so each option set here
// stays until it is set again or Untorvik_Initialise resets it.
UntorvikState &state() { return untorvik_state(); }

// Only the low 16 bits of value decide: 0x10000 truncates to 0 and stores false, while 1 or 0xFFFF
// store true; the answer is the stored flag as 1 or 0.
int16_t store_flag(bool &field, int32_t value) {
  field = static_cast<uint16_t>(value) != 0;
  return field ? 1 : 0;
}

std::string with_backslashes(const char *text) {
  std::string s = text ? text : "";
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// Null and "" count alike, so callers need only one check.
bool empty_text(const char *text) { return text == nullptr || *text == '\0'; }

// A list file must name an existing entry that is not a directory; only its path is checked here,
// not its contents.
bool list_file_exists(const char *path) {
  return !empty_text(path) && platform::file_exists(path) && !platform::is_directory(path);
}

// Runs a text setter; an allocation failure leaves the option unset and answers 0.
template <typename Setter>
int16_t guarded(Setter setter) {
  try {
    return setter();
  } catch (...) {
    // catch (...) takes any exception the setter throws, not just an allocation failure, and
    // answers 0 for all of them.
    return 0;
  }
}

}  // namespace

extern "C" {

UNTORVIK_API void UNTORVIK_CALL Untorvik_Initialise(void) { reset_options(state()); }

// Either pointer may be null; that half is then skipped.
UNTORVIK_API void UNTORVIK_CALL Untorvik_GetVersion(int16_t *major, int16_t *minor) {
  if (major) *major = UNTORVIK_VERSION_MAJOR;
  if (minor) *minor = UNTORVIK_VERSION_MINOR;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastError(void) { return state().last_error; }
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastWarning(void) { return state().last_warning; }

// Answers 1 only when the path is non-empty, the file opens for writing, configuration_text is
// written and close succeeds; the first failing step answers 0.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SaveConfiguration(const char *path) {
  return guarded([&]() -> int16_t {
    if (empty_text(path)) return 0;
    platform::File file;
    if (file.open(path, platform::OpenMode::write) != platform::Status::ok) return 0;
    if (file.write(configuration_text(state())) != platform::Status::ok) return 0;
    return file.close() == platform::Status::ok ? 1 : 0;
  });
}

// Always answers 1; the callback is stored as given, null included.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallback(UntorvikCallback callback) {
  state().slots.install(callback);
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallbackEx(UntorvikCallbackEx callback, intptr_t user_value) {
  state().slots.install_ex(callback, user_value);
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetWindowHandle(void *window) {
  state().slots.window = window;
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetParentWindowHandle(void *window) {
  state().slots.parent_window = window;
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Abort(int32_t flag) { return store_flag(state().abort, flag); }

// The memory source is cleared before the path is checked, so even an empty path that answers 0
// drops a source set by Untorvik_FromMemory.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ArchiveName(const char *path) {
  auto &s = state();
  s.memory_source = nullptr;
  s.memory_source_size = 0;
  if (empty_text(path)) return 0;
  return guarded([&]() -> int16_t {
    // The old name is reset first, so a throw from normalise_archive_name leaves no archive name
    // rather than the previous one.
    s.archive_name.reset();
    s.archive_name = normalise_archive_name(path);
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Decrypt(const char *password) {
  return guarded([&]() -> int16_t {
    // A null password stores an empty string, so this answers 1 unless the assignment throws.
    state().password = std::string(password ? password : "");
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_DisplayComment(int32_t flag) {
  return store_flag(state().display_comment, flag);
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Exclude(const char *patterns) {
  return guarded([&]() -> int16_t {
    state().exclude = with_backslashes(patterns);
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExcludeListFile(const char *path) {
  if (!list_file_exists(path)) return 0;
  return guarded([&]() -> int16_t {
    state().exclude_list_file = path;
    return 1;
  });
}

// The target is cleared first, so a null or empty folder answers 1 and leaves no target; "C:/out"
// is stored as "C:\out\", and a folder already ending in a backslash gains none.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExtractTo(const char *folder) {
  return guarded([&]() -> int16_t {
    auto &target = state().extract_to;
    target.clear();
    if (empty_text(folder)) return 1;
    target = with_backslashes(folder);
    if (target.back() != '\\') target += '\\';
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Freshen(int32_t flag) { return store_flag(state().freshen, flag); }

// A null buffer or zero size is rejected before anything changes; the name "-" is set before the
// pointers, so a throw while naming leaves the previous source in place.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_FromMemory(const void *buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  auto &s = state();
  int16_t named = guarded([&]() -> int16_t {
    s.archive_name = std::string("-");
    return 1;
  });
  if (!named) return 0;
  s.memory_source = buffer;
  s.memory_source_size = size;
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Include(const char *patterns) {
  return guarded([&]() -> int16_t {
    state().include = with_backslashes(patterns);
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_IncludeListFile(const char *path) {
  if (!list_file_exists(path)) return 0;
  return guarded([&]() -> int16_t {
    state().include_list_file = path;
    return 1;
  });
}

// A mode outside the range leaves the setting unchanged, and the current mode is returned either
// way; -1 truncates to 0xFFFF and is rejected.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Overwrite(int32_t mode) {
  auto v = static_cast<uint16_t>(mode);
  if (v >= TORVIK_OVERWRITE_ASK && v <= TORVIK_OVERWRITE_NEVER) state().overwrite = v;
  return static_cast<int16_t>(state().overwrite);
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreAttributes(int32_t mask) {
  auto v = static_cast<uint16_t>(mask);
  // Any value up to all four attributes together; only their bits are used.
  if (v <= (TORVIK_ATTRIBUTE_READ_ONLY | TORVIK_ATTRIBUTE_HIDDEN | TORVIK_ATTRIBUTE_SYSTEM | TORVIK_ATTRIBUTE_ARCHIVE))
    state().restore_attributes = v;
  // A mask above the four bits combined is ignored; the answer is the mask in force after the
  // call.
  return static_cast<int16_t>(state().restore_attributes);
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreStructure(int32_t flag) {
  return store_flag(state().restore_structure, flag);
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Test(int32_t flag) { return store_flag(state().test, flag); }

// Only the pointer and capacity are stored; a null buffer or zero capacity answers 0 and keeps the
// previous target.
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToMemory(void *buffer, uint32_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  state().memory_target = buffer;
  state().memory_target_capacity = capacity;
  return 1;
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToPrinter(const char *name) {
  // A null or empty name answers 0 and keeps the previous printer.
  if (empty_text(name)) return 0;
  return guarded([&]() -> int16_t {
    state().printer = name;
    return 1;
  });
}

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Update(int32_t flag) { return store_flag(state().update, flag); }
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_View(int32_t flag) { return store_flag(state().view, flag); }

}  // extern "C"

// The compression library's exported option setters, getters and the
// configuration file: thin wrappers over TorvikState that never let an
// exception cross the C API and never fail loudly.
#include <algorithm>
#include <new>
#include <string>

#include "entry_workers.h"
#include "platform/debug_output.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/ui_provider.h"
#include "torvik32.h"
#include "torvik_state.h"

namespace {

TorvikState &state() { return torvik_state(); }

// Only the low 16 bits of `value` count, so 0x10000 is stored as false; the answer is the flag now
// stored.
int16_t store_flag(bool &field, int32_t value) {
  field = static_cast<uint16_t>(value) != 0;
  return field ? 1 : 0;
}

// The same as `store_flag`, but also marks that a selection option was given.
int16_t flag_option(bool &field, int32_t value) {
  state().selection_option = true;
  return store_flag(field, value);
}

// Stores a 16-bit value only when it belongs to the option's set.
template <typename Accept>
int16_t value_option(uint16_t &field, int32_t value, Accept accept, bool sets_selection) {
  // A rejected value leaves the field as it was. The answer is always the field's value
  // afterwards, so a caller passing 7 to an attribute filter gets the earlier setting back.
  auto v = static_cast<uint16_t>(value);
  if (accept(v)) field = v;
  if (sets_selection) state().selection_option = true;
  return static_cast<int16_t>(field);
}

bool attribute_filter(uint16_t v) {
  return v == TORVIK_FILTER_EXCLUDE || v == TORVIK_FILTER_ANY || v == TORVIK_FILTER_ONLY;
}
// Any value up to all four attributes together; only their bits are used.
bool attribute_mask(uint16_t v) {
  return v <=
         (TORVIK_ATTRIBUTE_READ_ONLY | TORVIK_ATTRIBUTE_HIDDEN | TORVIK_ATTRIBUTE_SYSTEM | TORVIK_ATTRIBUTE_ARCHIVE);
}

// A null text becomes empty, and every "/" becomes "\".
std::string with_backslashes(const char *text) {
  std::string s = text ? text : "";
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// Adds a closing "\" unless the text is empty or already ends in one: "C:/tmp" gives "C:\tmp\".
std::string as_folder(const char *text) {
  std::string s = with_backslashes(text);
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

bool empty_text(const char *text) { return text == nullptr || *text == '\0'; }

// True only for a non-empty path that exists and is not a directory.
bool list_file_exists(const char *path) {
  return !empty_text(path) && platform::file_exists(path) && !platform::is_directory(path);
}

// Called by the include, exclude and include-list-file setters, so setting any of them after
// `Torvik_FromMemory` drops the memory input; the buffer has to be given after them.
void clear_memory_input() {
  state().memory_input = nullptr;
  state().memory_input_size = 0;
}

// Runs a text setter; an allocation failure leaves the option empty and answers 0.
template <typename Setter>
int16_t guarded(Setter setter, std::string *field_on_failure = nullptr) {
  // Every exception is caught here, so none reaches the caller of the C API; the named field is
  // cleared so that it is never left half-set.
  try {
    return setter();
  } catch (...) {
    if (field_on_failure) field_on_failure->clear();
    return 0;
  }
}

}  // namespace

extern "C" {

TORVIK_API void TORVIK_CALL Torvik_Initialise(void) { reset_options(state()); }

// Either pointer may be null; only the non-null ones are written.
TORVIK_API void TORVIK_CALL Torvik_GetVersion(int16_t *major, int16_t *minor) {
  if (major) *major = TORVIK_VERSION_MAJOR;
  if (minor) *minor = TORVIK_VERSION_MINOR;
}

TORVIK_API int16_t TORVIK_CALL Torvik_GetLastError(void) { return state().last_error; }
TORVIK_API int16_t TORVIK_CALL Torvik_GetLastWarning(void) { return state().last_warning; }

// Answers 0 for an empty path or when opening, writing or closing fails; the close result counts,
// so a failed close still answers 0.
TORVIK_API int16_t TORVIK_CALL Torvik_SaveConfiguration(const char *path) {
  return guarded([&]() -> int16_t {
    if (empty_text(path)) return 0;
    platform::File file;
    if (file.open(path, platform::OpenMode::write) != platform::Status::ok) return 0;
    std::string text = configuration_text(state());
    if (file.write(text) != platform::Status::ok) return 0;
    return file.close() == platform::Status::ok ? 1 : 0;
  });
}

TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallback(TorvikCallback callback) {
  state().slots.install(callback);
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallbackEx(TorvikCallbackEx callback, intptr_t user_value) {
  state().slots.install_ex(callback, user_value);
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetWindowHandle(void *window) {
  state().slots.window = window;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetParentWindowHandle(void *window) {
  state().slots.parent_window = window;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Abort(int32_t flag) { return store_flag(state().abort, flag); }

// The argument is ignored and the answer is always 0.
TORVIK_API int16_t TORVIK_CALL Torvik_AppendTo(int32_t) { return 0; }

TORVIK_API int16_t TORVIK_CALL Torvik_ArchiveName(const char *name) {
  auto &s = state();
  int16_t result = guarded([&]() -> int16_t {
    // A null name is stored as an empty name; if storing fails, the name is reset rather than left
    // empty.
    s.archive_name = std::string(name ? name : "");
    return 1;
  });
  if (!result) s.archive_name.reset();
  // Any earlier memory output is dropped on every call, so naming an archive file stops output to
  // memory.
  s.memory_output = nullptr;
  s.memory_output_size = 0;
  platform::debug_output("Torvik_ArchiveName()\n");
  return result;
}

TORVIK_API int16_t TORVIK_CALL Torvik_BuildSFX(int32_t flag) { return store_flag(state().build_sfx, flag); }

TORVIK_API int16_t TORVIK_CALL Torvik_ClearAttributes(int32_t mask) {
  return value_option(state().clear_attributes, mask, attribute_mask, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_Comment(const char *comment) {
  auto &s = state();
  // Cleared before anything else: a null or empty comment removes the current one and answers 0.
  s.comment.clear();
  s.comment_length = 0;
  if (empty_text(comment)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.comment = comment;
        s.comment_length = static_cast<uint16_t>(s.comment.size());
        return 1;
      },
      &s.comment);
}

TORVIK_API int16_t TORVIK_CALL Torvik_Delete(int32_t flag) { return flag_option(state().delete_entries, flag); }
TORVIK_API int16_t TORVIK_CALL Torvik_DeleteComment(int32_t flag) {
  return store_flag(state().delete_comment, flag);
}
TORVIK_API int16_t TORVIK_CALL Torvik_DisplayComment(int32_t flag) {
  return store_flag(state().display_comment, flag);
}

// Marks a selection option even when the password is empty, which clears it and answers 0.
TORVIK_API int16_t TORVIK_CALL Torvik_Encrypt(const char *password) {
  auto &s = state();
  s.selection_option = true;
  s.password.clear();
  if (empty_text(password)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.password = password;
        return 1;
      },
      &s.password);
}

TORVIK_API int16_t TORVIK_CALL Torvik_Exclude(const char *patterns) {
  auto &s = state();
  s.selection_option = true;
  clear_memory_input();
  s.exclude.clear();
  if (empty_text(patterns)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.exclude = with_backslashes(patterns);
        return 1;
      },
      &s.exclude);
}

TORVIK_API int16_t TORVIK_CALL Torvik_ExcludeListFile(const char *path) {
  auto &s = state();
  s.selection_option = true;
  s.exclude_list_file.clear();
  // Only a path naming an existing file that is not a directory is kept, stored as given without
  // separator conversion; otherwise the option stays empty and the answer is 0.
  if (!list_file_exists(path)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.exclude_list_file = path;
        return 1;
      },
      &s.exclude_list_file);
}

TORVIK_API int16_t TORVIK_CALL Torvik_Freshen(int32_t flag) { return flag_option(state().freshen, flag); }

// Clears the old input first, so a null buffer or a size of 0 leaves no memory input. Only the
// pointer and size are stored.
TORVIK_API int16_t TORVIK_CALL Torvik_FromMemory(const void *buffer, uint32_t size) {
  clear_memory_input();
  if (buffer == nullptr || size == 0) return 0;
  state().memory_input = buffer;
  state().memory_input_size = size;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Include(const char *patterns) {
  auto &s = state();
  s.selection_option = true;
  clear_memory_input();
  s.include.clear();
  if (empty_text(patterns)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.include = with_backslashes(patterns);
        return 1;
      },
      &s.include);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeArchive(int32_t filter) {
  return value_option(state().include_archive, filter, attribute_filter, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeDirectoryEntries(int32_t flag) {
  return flag_option(state().include_directory_entries, flag);
}

// Unlike the directory-entries setter, this one does not mark a selection option.
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeEmptyDirectoryEntries(int32_t flag) {
  return store_flag(state().include_empty_directory_entries, flag);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesNewer(const char *date) {
  uint32_t value = 0;
  // A date that does not parse leaves the earlier filter as it was and answers 0.
  if (!parse_filter_date(date, value)) return 0;
  state().include_files_newer = value;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesOlder(const char *date) {
  uint32_t value = 0;
  if (!parse_filter_date(date, value)) return 0;
  state().include_files_older = value;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeHidden(int32_t filter) {
  return value_option(state().include_hidden, filter, attribute_filter, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeListFile(const char *path) {
  auto &s = state();
  s.selection_option = true;
  s.include_list_file.clear();
  clear_memory_input();
  if (!list_file_exists(path)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.include_list_file = path;
        return 1;
      },
      &s.include_list_file);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeReadOnly(int32_t filter) {
  return value_option(state().include_read_only, filter, attribute_filter, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_IncludeSystem(int32_t filter) {
  return value_option(state().include_system, filter, attribute_filter, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_KeepCompatible(int32_t flag) {
  // Stored inverted: a flag whose low 16 bits are 0 sets `keep_compatible`, so
  // `Torvik_KeepCompatible(1)` stores false and answers 0.
  state().keep_compatible = static_cast<uint16_t>(flag) == 0;
  return state().keep_compatible ? 1 : 0;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Move(int32_t flag) { return store_flag(state().move, flag); }

TORVIK_API int16_t TORVIK_CALL Torvik_Overwrite(int32_t mode) {
  return value_option(
      state().overwrite, mode, [](uint16_t v) { return v >= TORVIK_OVERWRITE_ASK && v <= TORVIK_OVERWRITE_NEVER; },
      true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_Recurse(int32_t flag) { return flag_option(state().recurse, flag); }

TORVIK_API int16_t TORVIK_CALL Torvik_SaveAttributes(int32_t mask) {
  return value_option(state().save_attributes, mask, attribute_mask, false);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SaveRelativeTo(const char *path) {
  auto &s = state();
  s.selection_option = true;
  s.save_relative_to.clear();
  if (empty_text(path)) return 0;
  return guarded(
      [&]() -> int16_t {
        // Stored in folder form, ending in "\".
        s.save_relative_to = as_folder(path);
        return 1;
      },
      &s.save_relative_to);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SaveStructure(int32_t level) {
  auto &s = state();
  int16_t result = value_option(
      s.save_structure, level, [](uint16_t v) { return v <= TORVIK_STRUCTURE_FULL; }, true);
  // Checks the stored level, not the argument, so a rejected level still turns both
  // directory-entry flags off while the structure stays name only.
  if (s.save_structure == TORVIK_STRUCTURE_NAME_ONLY)
    s.include_directory_entries = s.include_empty_directory_entries = false;
  return result;
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetArchiveDate(int32_t mode) {
  return value_option(
      state().set_archive_date, mode, [](uint16_t v) { return v <= TORVIK_ARCHIVE_DATE_NEWEST; }, false);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetCompressionLevel(int32_t level) {
  return value_option(
      state().compression_level, level, [](uint16_t v) { return v <= TORVIK_LEVEL_MAXIMUM; }, true);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetThreads(int32_t count) {
  auto &s = state();
  auto v = static_cast<uint16_t>(count);
  // Counts above `max_threads` are ignored; the answer reports `default_thread_count()` when the
  // stored count is the default marker.
  if (v <= torvik32::max_threads) s.threads = v;
  return static_cast<int16_t>(s.threads != TORVIK_THREADS_DEFAULT ? s.threads : torvik32::default_thread_count());
}

TORVIK_API int16_t TORVIK_CALL Torvik_SetTempDrive(const char *path) {
  auto &s = state();
  s.selection_option = true;
  s.temp_drive.clear();
  if (empty_text(path)) return 0;
  return guarded(
      [&]() -> int16_t {
        s.temp_drive = as_folder(path);
        return 1;
      },
      &s.temp_drive);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoExecute(const char *command, const char *arguments) {
  auto &s = state();
  return guarded(
      [&]() -> int16_t {
        // Command and arguments are joined by one tab; a null part is taken as empty.
        s.sfx_auto_execute = std::string(command ? command : "") + '\t' + (arguments ? arguments : "");
        return 1;
      },
      &s.sfx_auto_execute);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoPasswordPrompt(int32_t flag) {
  return store_flag(state().sfx_auto_password_prompt, flag);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SFXExtractTo(const char *path) {
  auto &s = state();
  return guarded(
      [&]() -> int16_t {
        // Stored as given, without separator conversion or closing "\".
        s.sfx_extract_to = path ? path : "";
        return 1;
      },
      &s.sfx_extract_to);
}

TORVIK_API int16_t TORVIK_CALL Torvik_SFXRestoreStructure(int32_t flag) {
  return store_flag(state().sfx_restore_structure, flag);
}

// Ignores its argument, shows a message box, swallows any exception from it and always answers 0.
TORVIK_API int16_t TORVIK_CALL Torvik_SFXStub(int32_t) {
  try {
    platform::ui().message_box(nullptr, "This function will be implemented in a future version of the library",
                               "Not yet implemented", platform::box_ok);
  } catch (...) {
  }
  return 0;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Span(int32_t flag) { return flag_option(state().span, flag); }
TORVIK_API int16_t TORVIK_CALL Torvik_SpanCreateImages(int32_t flag) {
  return flag_option(state().span_create_images, flag);
}

// Both sizes are stored without checks.
TORVIK_API int16_t TORVIK_CALL Torvik_SpanSizes(uint32_t first_volume, uint32_t other_volumes) {
  state().span_first_volume_size = first_volume;
  state().span_other_volume_size = other_volumes;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Store(const char *extensions) {
  auto &s = state();
  s.selection_option = true;
  int16_t result = guarded([&]() -> int16_t {
    // A null text stores an empty string; only an allocation failure resets the option.
    s.store = std::string(extensions ? extensions : "");
    return 1;
  });
  if (!result) s.store.reset();
  return result;
}

TORVIK_API int16_t TORVIK_CALL Torvik_ToMemory(void *buffer, uint32_t size) {
  // Clears any previous memory output through the archive name "-" first, so an invalid buffer
  // still leaves the name "-" set and answers 0.
  Torvik_ArchiveName("-");
  if (buffer == nullptr || size == 0) return 0;
  state().memory_output = buffer;
  state().memory_output_size = size;
  return 1;
}

TORVIK_API int16_t TORVIK_CALL Torvik_Update(int32_t flag) { return flag_option(state().update, flag); }
TORVIK_API int16_t TORVIK_CALL Torvik_UseLFN(int32_t flag) { return flag_option(state().use_lfn, flag); }
TORVIK_API int16_t TORVIK_CALL Torvik_View(int32_t flag) { return flag_option(state().view, flag); }

}  // extern "C"

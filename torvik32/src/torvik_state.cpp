// The compression library's state record: its reset, the configuration text,
// and the small parsers the option setters share with the run.
#include "torvik_state.h"

#include <cstdio>

#include "common/dos_date_time.h"
#include "torvik32.h"

// A function-local static gives one record per process, built on the first call.
TorvikState &torvik_state() {
  static TorvikState state;
  return state;
}

// Only the first reset clears the callback slots and sets module_recorded; later resets keep them.
// This function never touches temp_drive, keep_compatible, the parent window, last_error,
// last_warning, result_count or overwrite_answer.
void reset_options(TorvikState &s) {
  if (!s.module_recorded) {
    s.slots.callback = nullptr;
    s.slots.callback_ex = nullptr;
    s.slots.user_value = 0;
    s.module_recorded = true;
  }
  s.abort = s.build_sfx = s.recurse = s.move = s.delete_entries = false;
  s.delete_comment = s.display_comment = s.freshen = s.view = false;
  s.sfx_auto_password_prompt = s.sfx_restore_structure = false;
  s.span = s.span_create_images = false;
  s.include_directory_entries = s.include_empty_directory_entries = false;
  s.update = false;
  // This differs from the struct's own default of false, so a new record and a reset one differ in
  // use_lfn until the first reset.
  s.use_lfn = true;

  s.current_disk = 0;
  s.span_first_volume_size = s.span_other_volume_size = 0;

  s.set_archive_date = TORVIK_ARCHIVE_DATE_WRITTEN;
  s.clear_attributes = 0;
  s.compression_level = TORVIK_LEVEL_NORMAL;
  s.overwrite = TORVIK_OVERWRITE_ASK;
  s.include_archive = TORVIK_FILTER_ANY;
  s.include_read_only = TORVIK_FILTER_ANY;
  s.include_hidden = TORVIK_FILTER_EXCLUDE;
  s.include_system = TORVIK_FILTER_EXCLUDE;
  s.save_attributes = TORVIK_ATTRIBUTE_READ_ONLY;
  s.save_structure = TORVIK_STRUCTURE_FULL;

  // Cleared to no value, not to empty text; configuration_text writes both cases the same way, as
  // an empty value.
  s.archive_name.reset();
  s.comment.clear();
  s.sfx_auto_execute.clear();
  s.sfx_extract_to.clear();
  s.password.clear();
  s.save_relative_to.clear();
  s.store.reset();

  s.memory_output = nullptr;
  s.memory_output_size = 0;
  s.memory_input = nullptr;
  s.memory_input_size = 0;
  s.comment_length = 0;
  s.include_files_newer = s.include_files_older = 0;
  s.threads = TORVIK_THREADS_DEFAULT;
  s.selection_option = false;

  s.exclude.clear();
  s.include.clear();
  s.exclude_list_file.clear();
  s.include_list_file.clear();
}

namespace {

// Each line starts with its own newline, so the finished text has no trailing newline. If a key
// and its value together run past the 64-byte buffer, snprintf cuts the line short.
void add_line(std::string &out, const char *key, unsigned value) {
  char line[64];
  std::snprintf(line, sizeof line, "\n%s=%u", key, value);
  out += line;
}

void add_text(std::string &out, const char *key, const std::string &value) {
  out += "\n";
  out += key;
  out += "=";
  out += value;
}

}  // namespace

// Two header lines come first, then one key per line. Torvik_BuildSFX and Torvik_ClearAttributes
// appear only when set; every other key is always written, with booleans as 0 or 1.
std::string configuration_text(const TorvikState &s) {
  std::string out = "; Auto-Configuration file\n";
  char line[64];
  std::snprintf(line, sizeof line, "; Created by TORVIK32.DLL v%i.%i\n", TORVIK_VERSION_MAJOR, TORVIK_VERSION_MINOR);
  out += line;
  add_text(out, "Torvik_ArchiveName", s.archive_name.value_or(""));
  if (s.build_sfx) add_line(out, "Torvik_BuildSFX", 1);
  if (s.clear_attributes != 0) add_line(out, "Torvik_ClearAttributes", s.clear_attributes);
  add_line(out, "Torvik_Delete", s.delete_entries);
  add_line(out, "Torvik_DeleteComment", s.delete_comment);
  add_line(out, "Torvik_DisplayComment", s.display_comment);
  // The key stays as a record that the option exists; its value is a secret.
  add_text(out, "Torvik_Encrypt", "");
  add_text(out, "Torvik_Exclude", s.exclude);
  add_text(out, "Torvik_ExcludeListFile", s.exclude_list_file);
  add_line(out, "Torvik_Freshen", s.freshen);
  add_text(out, "Torvik_Include", s.include);
  add_text(out, "Torvik_IncludeListFile", s.include_list_file);
  add_line(out, "Torvik_IncludeArchive", s.include_archive);
  add_line(out, "Torvik_IncludeHidden", s.include_hidden);
  add_line(out, "Torvik_IncludeReadOnly", s.include_read_only);
  add_line(out, "Torvik_IncludeSystem", s.include_system);
  add_line(out, "Torvik_Move", s.move);
  add_line(out, "Torvik_Overwrite", s.overwrite);
  add_line(out, "Torvik_Recurse", s.recurse);
  add_line(out, "Torvik_SaveAttributes", s.save_attributes);
  add_text(out, "Torvik_SaveRelativeTo", s.save_relative_to);
  add_line(out, "Torvik_SaveStructure", s.save_structure);
  add_line(out, "Torvik_SetArchiveDate", s.set_archive_date);
  add_line(out, "Torvik_SetCompressionLevel", s.compression_level);
  // Resets keep this value, so the line shows the last setting even after a reset.
  add_text(out, "Torvik_SetTempDrive", s.temp_drive);
  add_line(out, "Torvik_Span", s.span);
  add_text(out, "Torvik_Store", s.store.value_or(""));
  add_line(out, "Torvik_Update", s.update);
  add_line(out, "Torvik_UseLFN", s.use_lfn);
  add_line(out, "Torvik_View", s.view);
  return out;
}

bool parse_filter_date(const char *text, uint32_t &dos_date_time) {
  if (!text) return false;
  short year = 0, month = 0, day = 0;
  char sep1 = 0, sep2 = 0;
  // Any single character separates the parts, blanks before a number are skipped, and any text
  // after the day is ignored. The year takes at most four digits, so "20240..." reads the year as
  // 2024 and takes '0' as the first separator.
  if (std::sscanf(text, "%4hd%c%2hd%c%2hd", &year, &sep1, &month, &sep2, &day) != 5) return false;
  // The day is checked only against 1..31, not against the month's length, so day 31 passes for
  // any month. Year 1900 becomes 48 in the year field, since 1900 - 1980 = -80 and -80 & 0x7F =
  // 48.
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // Years before 1980 wrap modulo 128 in the 7-bit year field, as stored.
  dos_date_time = ((static_cast<uint32_t>(year - 1980) & 0x7Fu) << 25) | (static_cast<uint32_t>(month) << 21) |
                  (static_cast<uint32_t>(day) << 16);
  return true;
}

// Wraps the extension in bars so that only a whole list item matches. For "data.ZIP" the needle is
// "|ZIP|", which is found in "|ARC|ZIP|"; "data.zip" and "data.ZI" are not found. A name ending in
// "." gives the needle "||".
bool store_list_matches(const std::string &list, const std::string &name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string needle(1, '|');
  needle.append(name, dot + 1, std::string::npos);
  needle.push_back('|');
  return list.find(needle) != std::string::npos;
}

// TorvikState: the compression library's single process-wide record of option
// values and of what a caller can read back after a run, with the reset and
// the configuration text that the exports are built on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/messages.h"

struct TorvikState {
  // Options, in the order of their configuration keys. An empty text means
  // "none" except where an optional marks that empty text is a value.
  std::optional<std::string> archive_name;
  bool build_sfx = false;
  uint16_t clear_attributes = 0;
  bool delete_entries = false;
  bool delete_comment = false;
  bool display_comment = false;
  std::string password;
  std::string exclude;
  std::string exclude_list_file;
  bool freshen = false;
  std::string include;
  std::string include_list_file;
  uint16_t include_archive = 0;
  uint16_t include_hidden = 0;
  uint16_t include_read_only = 0;
  uint16_t include_system = 0;
  bool move = false;
  uint16_t overwrite = 0;
  bool recurse = false;
  uint16_t save_attributes = 0;
  std::string save_relative_to;
  uint16_t save_structure = 0;
  uint16_t set_archive_date = 0;
  uint16_t compression_level = 0;
  std::string temp_drive;  // survives resets
  bool span = false;
  std::optional<std::string> store;
  bool update = false;
  bool use_lfn = false;
  bool view = false;

  // Options without a configuration key.
  std::string comment;
  uint16_t comment_length = 0;
  bool include_directory_entries = false;
  bool include_empty_directory_entries = false;
  uint32_t include_files_newer = 0;  // DOS date-time, 0 = off
  uint32_t include_files_older = 0;
  bool abort = false;
  bool keep_compatible = false;  // stored inverted; survives resets
  bool span_create_images = false;
  uint32_t span_first_volume_size = 0;
  uint32_t span_other_volume_size = 0;
  std::string sfx_extract_to;
  std::string sfx_auto_execute;  // command, TAB, arguments
  bool sfx_auto_password_prompt = false;
  bool sfx_restore_structure = false;
  const void *memory_input = nullptr;
  uint32_t memory_input_size = 0;
  void *memory_output = nullptr;
  uint32_t memory_output_size = 0;
  // Threads compressing new entries (1..64); 0 for the default.
  uint16_t threads = 0;
  // Set by most setters: with no include pattern a run then takes "*.*".
  bool selection_option = false;

  // Callbacks and window handles survive resets (after the first one).
  common::CallbackSlots slots;
  bool module_recorded = false;

  // What a caller observes after a run; a reset leaves these alone.
  int16_t last_error = 0;
  int16_t last_warning = 0;
  int32_t result_count = 0;
  uint16_t current_disk = 0;
  // The overwrite prompt's last answer, kept between prompts and runs; No
  // (keep) until a prompt is answered.
  uint16_t overwrite_answer = TORVIK_ANSWER_KEEP;
};

// The library's state record.
TorvikState &torvik_state();

// Torvik_Initialise on a given record: the option defaults, in the documented
// order; the temporary folder, KeepCompatible, window handles and (after the
// first reset) the callbacks are kept.
void reset_options(TorvikState &state);

// The configuration file's text with "\n" line ends. The password line is
// written without its value, so no secret reaches the disk.
std::string configuration_text(const TorvikState &state);

// Parses "%4hd%c%2hd%c%2hd" (year, any separator, month, any separator, day)
// into the DOS date-time of that day at 00:00; false when the text does not
// parse or the year, month or day is out of range.
bool parse_filter_date(const char *text, uint32_t &dos_date_time);

// Whether `extension_list` ("|ARC|ZIP|" form) names the extension of `name`
// (the text after its last "."; case-sensitive; a name without "." never matches).
bool store_list_matches(const std::string &extension_list, const std::string &name);

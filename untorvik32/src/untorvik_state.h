// UntorvikState: the decompression library's single process-wide record of
// option values and of what a caller reads back after a run, with its reset
// and the configuration text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/messages.h"

struct UntorvikState {
  std::optional<std::string> archive_name;
  std::optional<std::string> password;  // an empty text is a password too
  bool display_comment = false;
  std::string exclude;
  std::string exclude_list_file;
  std::string extract_to;  // ends with "\" when set
  bool freshen = false;
  std::string include;
  std::string include_list_file;
  uint16_t overwrite = 0;
  uint16_t restore_attributes = 0;
  bool restore_structure = false;
  bool test = false;
  bool update = false;
  bool view = false;
  std::string printer;

  // The caller's buffers, only referred to.
  const void *memory_source = nullptr;
  uint32_t memory_source_size = 0;
  void *memory_target = nullptr;
  uint32_t memory_target_capacity = 0;

  bool abort = false;

  // Kept across resets.
  common::CallbackSlots slots;
  int16_t last_error = 0;
  int16_t last_warning = 0;
};

// The library's state record.
UntorvikState &untorvik_state();

// Untorvik_Initialise on a given record: every option back to its default;
// callbacks, window handles and the last error and warning are kept.
void reset_options(UntorvikState &state);

// The configuration file's text with "\n" line ends and none after the last
// line. The password line is written without its value.
std::string configuration_text(const UntorvikState &state);

// The archive-name rule: "/" becomes "\", and ".ZIP" is appended when the
// last name part has no "." (but not to a bare name that begins with "-").
std::string normalise_archive_name(const std::string &path);

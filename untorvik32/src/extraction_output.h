// Extraction output: the output path of an entry, the decision to replace an
// existing file, decoding one entry to a file, printer, memory target or
// nowhere (testing), with its CRC check, time, attributes and messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "run_context.h"

namespace untorvik32 {

// Results of prepare_output_path.
enum : int16_t { output_path_ready = 0, output_path_invalid = 10, output_path_folder = 200 };

// Forms the output path of `stored_name` under `folder` (ending with "\" or
// empty for the current folder): the whole name with `restore_structure`,
// else its last part; one leading "\" dropped; characters a file name cannot
// hold become "_". Returns output_path_folder for a folder entry (path still
// formed), output_path_invalid when the name would leave the folder ("..",
// a drive or root prefix) or the path is longer than 1,023 characters.
int16_t prepare_output_path(std::string_view folder, std::string_view stored_name, bool restore_structure,
                            std::string &path);

// The character rule alone, applied to a whole path.
std::string replace_invalid_characters(std::string_view path);

// Decides whether the entry may be written to run.output_path (freshen,
// update, overwrite mode, prompt). May change the run's overwrite mode.
bool should_write(RunContext &run, uint32_t entry_date_time, uint64_t entry_size);

// Asks whether to replace an existing file: OverwritePrompt with a callback,
// otherwise the overwrite dialog. Answer 0..3.
int16_t ask_overwrite(RunContext &run, uint64_t existing_size, uint32_t existing_date_time, uint64_t new_size,
                      uint32_t new_date_time);

// Creates the folder at `path` and every missing ancestor, once per run;
// failures are passed over.
void create_folder_path(RunContext &run, std::string_view path);

// Decodes the current entry (reader's local record, `entry`) to its destination.
void extract_entry(RunContext &run, const SelectedEntry &entry);

}  // namespace untorvik32

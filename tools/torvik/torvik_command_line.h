// The torvik command line: the archive, the files and patterns to add (or to
// select for delete and list), and one option for each setter of the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torvik32.h"

namespace torvik_cli {

struct CommandLine {
  std::string archive;
  std::vector<std::string> patterns;    // include pieces, "+"/"-" markers included
  // Folder arguments as typed, each with the index of its "FOLDER/*.*" in patterns.
  std::vector<std::pair<std::string, std::size_t>> folders;
  std::vector<std::string> exclusions;  // exclude pieces
  std::string include_list, exclude_list;
  std::optional<int> level;             // -0 .. -3
  bool recurse = false;                 // -r
  bool delete_entries = false;          // -d
  bool freshen = false, update = false; // -f, -u
  bool move = false;                    // -m
  bool view = false;                    // -l
  std::optional<std::string> comment;   // -z TEXT
  bool delete_comment = false;          // --delete-comment
  std::optional<int> structure;         // -s 0|1|2
  std::string relative_to;              // -R DIR
  int overwrite = TORVIK_OVERWRITE_ALWAYS;  // -o always (the default)|ask|never
  std::string newer, older;             // --newer, --older (YYYY-MM-DD)
  std::optional<int> hidden, system, read_only, archive_bit;  // TorvikAttributeFilter: skip, any, only
  std::optional<int> save_attributes;   // --save-attributes MASK
  std::optional<int> clear_attributes;  // --clear-attributes MASK
  std::optional<int> archive_date;      // --archive-date 0..3
  std::optional<std::string> store;     // --store "|ZIP|JPG|"
  bool empty_directories = false;       // -D
  std::string temp_directory;           // --temp DIR
  bool sfx = false;                     // --sfx: build a self-extractor
  std::optional<std::string> sfx_folder;        // --sfx-folder DIR
  std::optional<std::string> sfx_run, sfx_arguments;  // --sfx-run CMD, --sfx-arguments TEXT
  bool sfx_structure = false;           // --sfx-structure
  bool sfx_password = false;            // --sfx-password
  bool span = false;                    // --span: across removable disks
  // --span-images SIZE[,SIZE]: image folders of these sizes (first, others)
  std::optional<std::pair<uint32_t, uint32_t>> span_images;
  std::optional<std::string> password;  // -P, --password PW
  bool password_stdin = false;          // --password-stdin
  std::optional<int> threads;           // -j N: compressing threads, 1..64
  bool quiet = false;                   // -q
  bool help = false;
};

// Parses argv; nullopt with `error` set when the line is not understood.
std::optional<CommandLine> parse_command_line(int argc, char **argv, std::string &error);

// The --help text.
const char *usage_text();

}  // namespace torvik_cli

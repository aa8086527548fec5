// The include and exclude lists of a run, built from "|"-separated pattern
// texts and from list files with one pattern per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace untorvik32 {

// Patterns of `patterns` split at "|" (empty pieces skipped), followed by the
// lines of `list_file` when it is set and can be opened: carriage returns are
// ignored, ";" starts a comment, empty lines are skipped, "/" becomes "\".
std::vector<std::string> build_pattern_list(std::string_view patterns, const std::string &list_file);

// The list-file rules applied to a text already read.
void add_list_file_lines(std::string_view text, std::vector<std::string> &list);

// True when `name` is accepted by at least one include pattern and by no
// exclude pattern.
bool is_selected(std::string_view name, const std::vector<std::string> &include,
                 const std::vector<std::string> &exclude, bool name_part_rule);

}  // namespace untorvik32

// The run's include and exclude lists, built from the "|"-separated option
// texts and from list files (one pattern a line, ";" starts a comment).
#pragma once

#include <string>
#include <vector>

#include "file_selection.h"

namespace torvik32 {

class IncludeListBuilder {
 public:
  explicit IncludeListBuilder(bool recurse) : recurse_(recurse), next_recurse_(recurse) {}

  // One piece: "+" or "-" as its first character sets the recursion flag of
  // the next pattern (the rest of the piece is ignored); anything else is a
  // pattern. Empty pieces are skipped.
  void add_piece(const std::string &piece);
  // Every non-empty "|"-separated piece of `text`.
  void add_patterns(const std::string &text);
  // With the selection-option flag and no pattern, the run takes "*.*".
  void add_all_when_empty();

  std::vector<IncludePattern> &patterns() { return patterns_; }

 private:
  bool recurse_;
  bool next_recurse_;
  std::vector<IncludePattern> patterns_;
};

// Splits "|"-separated patterns into the non-empty pieces.
std::vector<std::string> split_patterns(const std::string &text);

// The pattern lines of a list file: each line (at most 999 characters) cut at
// its first ";" or at its line end; empty lines skipped. False when the file
// cannot be opened.
bool read_list_file(const std::string &path, std::vector<std::string> &lines);

}  // namespace torvik32

// Reading an existing archive before it is updated: every local header in
// order, checked against its central header and the end record, into the
// run's entry list, with the preamble length and the archive comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_entry.h"
#include "common/messages.h"

namespace torvik32 {

struct ExistingArchive {
  bool exists = false;  // the file could be opened
  std::vector<ArchiveEntry> entries;
  uint32_t preamble_length = 0;  // bytes before the first record (a stub)
  uint64_t central_start = 0;
  bool comment_read = false;
  std::vector<unsigned char> comment;
};

// Reads the archive at `path` (library form). A file that cannot be opened
// gives an empty result (a new archive). Any failed check reports error 2 (the
// detail is `path` for the end record checks, empty otherwise) and ends the
// run. The comment is read only when `read_comment` is set.
ExistingArchive read_existing_archive(const std::string &path, bool read_comment,
                                      common::MessageSender &sender);

}  // namespace torvik32

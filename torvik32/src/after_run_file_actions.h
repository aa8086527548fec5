// What a compression run does to files once the new archive is in place:
// the archive dated like its entries, and the source files it took moved into
// it (deleted with their emptied folders) or their attributes cleared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_entry.h"

namespace torvik32 {

// Sets the archive's date-time to its oldest entry's (`newest` false) or its
// newest entry's. Folders are passed over, but the search starts from the
// first entry whatever it is.
void date_archive_by_entries(const std::string &archive, const std::vector<ArchiveEntry> &entries, bool newest);

// Deletes the source files of the selected entries, then their folders and
// those of selected folder entries, deepest first; a folder not empty stays.
void move_sources(const std::vector<ArchiveEntry> &entries);

// Clears the `clear_attributes` bits (read-only, hidden, system, archive)
// from the source files of the selected entries.
void clear_source_attributes(const std::vector<ArchiveEntry> &entries, uint32_t clear_attributes);

}  // namespace torvik32

// The run's record of one archive entry: the central directory fields plus
// what the run needs to keep, replace, delete or list it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/zip_format.h"

namespace torvik32 {

struct ArchiveEntry {
  // Central directory fields.
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dos_date_time = 0;  // date in the high half
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint16_t disk_number_start = 0;
  uint16_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  uint32_t local_header_offset = 0;

  // The flags as they stand in the local header (reserved bits included).
  uint16_t local_flags = 0;
  // Name as stored in the archive ("/" separators).
  std::string internal_name;
  // For a read entry the internal name with "\" separators; for an entry being
  // added or replaced, the path of its file on disk.
  std::string external_name;
  std::vector<unsigned char> local_extra;
  std::vector<unsigned char> central_extra;
  std::vector<unsigned char> comment;

  bool dos_host = true;
  // To be replaced, deleted or listed by this run.
  bool selected = false;
  // The matching file on disk is newer than the entry.
  bool newer = false;
  uint32_t file_size = 0;
  uint32_t file_dos_date_time = 0;
  uint32_t file_attributes = 0;

  bool is_directory() const { return !internal_name.empty() && internal_name.back() == '/'; }
};

}  // namespace torvik32

// The run's record of one archive entry (the central directory fields plus
// what the run needs to keep, replace, delete or list it) and the record
// signatures of the ZIP format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvik32 {

inline constexpr uint32_t local_header_signature = 0x04034B50;
inline constexpr uint32_t data_descriptor_signature = 0x08074B50;
inline constexpr uint32_t central_header_signature = 0x02014B50;
inline constexpr uint32_t end_record_signature = 0x06054B50;

inline constexpr std::size_t local_header_size = 30;
inline constexpr std::size_t data_descriptor_size = 16;
inline constexpr std::size_t central_header_size = 46;
inline constexpr std::size_t end_record_size = 22;

inline constexpr uint16_t flag_encrypted = 0x0001;
inline constexpr uint16_t flag_data_descriptor = 0x0008;
// General purpose bit 11: the name is UTF-8.
inline constexpr uint16_t flag_utf8_name = 0x0800;

inline constexpr uint16_t method_stored = 0;
inline constexpr uint16_t method_deflated = 8;

// Version 2.0 on host 0 (MS-DOS): what this system writes as "version made by".
inline constexpr uint16_t version_made_by_dos_20 = 20;
inline constexpr uint16_t version_needed_deflated = 20;
inline constexpr uint16_t version_needed_stored = 10;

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

// The error and warning codes that the decompression run reports (kind 22 and
// kind 23); the caller explains them with its message table.
#pragma once

#include <cstdint>

namespace untorvik32 {

enum : int16_t {
  error_no_end_record = 2,  // also a skip past the end of the archive
  error_no_central_directory = 3,
  error_out_of_memory = 4,
  error_archive_missing = 9,
  error_cannot_open = 10,
  error_nothing_done = 11,
  error_write_failed = 50,
  error_short_read = 51,
};

enum : int16_t {
  warning_bad_legacy_data = 1,  // an imploded or shrunk entry cannot be decoded
  warning_data_left = 2,        // an imploded entry did not use up its compressed data
  warning_cannot_create = 9,
  warning_invalid_name = 10,
  warning_unknown_method = 11,
  warning_no_password = 12,
  warning_local_header = 13,
  warning_wrong_password = 14,
  warning_bad_crc = 15,
  // The entry's data does not match its records: it decodes to more or fewer
  // bytes than declared, or lies over another entry's data.
  warning_invalid_entry = 19,
  warning_bad_deflate = 21,
  warning_later_version = 24,
  warning_test_errors = 26,
  warning_short_comment = 100,
};

}  // namespace untorvik32

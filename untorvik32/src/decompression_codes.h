// The error and warning codes that the decompression run reports (kind 22 and
// kind 23), by their public names in untorvik32.h, which says when each is
// raised; the caller explains them with its message table.
#pragma once

#include <cstdint>

#include "untorvik32.h"

namespace untorvik32 {

enum : int16_t {
  error_no_end_record = UNTORVIK_ERROR_NO_END_RECORD,
  error_no_central_directory = UNTORVIK_ERROR_NO_CENTRAL_DIRECTORY,
  error_out_of_memory = UNTORVIK_ERROR_OUT_OF_MEMORY,
  error_archive_missing = UNTORVIK_ERROR_ARCHIVE_MISSING,
  error_cannot_open = UNTORVIK_ERROR_CANNOT_OPEN,
  error_nothing_done = UNTORVIK_ERROR_NOTHING_DONE,
  error_write_failed = UNTORVIK_ERROR_WRITE_FAILED,
  error_short_read = UNTORVIK_ERROR_SHORT_READ,
  error_zip64_end_record = UNTORVIK_ERROR_ZIP64_END_RECORD,
};

enum : int16_t {
  warning_bad_legacy_data = UNTORVIK_WARNING_BAD_LEGACY_DATA,
  warning_data_left = UNTORVIK_WARNING_DATA_LEFT,
  warning_cannot_create = UNTORVIK_WARNING_CANNOT_CREATE,
  warning_invalid_name = UNTORVIK_WARNING_INVALID_NAME,
  warning_unknown_method = UNTORVIK_WARNING_UNKNOWN_METHOD,
  warning_no_password = UNTORVIK_WARNING_NO_PASSWORD,
  warning_local_header = UNTORVIK_WARNING_LOCAL_HEADER,
  warning_wrong_password = UNTORVIK_WARNING_WRONG_PASSWORD,
  warning_bad_crc = UNTORVIK_WARNING_BAD_CRC,
  warning_invalid_entry = UNTORVIK_WARNING_INVALID_ENTRY,
  warning_bad_deflate = UNTORVIK_WARNING_BAD_DEFLATE,
  warning_later_version = UNTORVIK_WARNING_LATER_VERSION,
  warning_test_errors = UNTORVIK_WARNING_TEST_ERRORS,
  warning_entry_count = UNTORVIK_WARNING_ENTRY_COUNT,
  warning_zip64_extra = UNTORVIK_WARNING_ZIP64_EXTRA,
  warning_short_comment = UNTORVIK_WARNING_SHORT_COMMENT,
};

}  // namespace untorvik32

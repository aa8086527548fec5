// Temporary files: the temporary directory and unique temporary file names
// that are created on the spot, so a name is never handed out twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// The temporary directory in library form with a trailing '\': TMPDIR when
// set (else /tmp) mapped to its drive; when that lies under no drive, the root
// of the current drive.
std::string temp_directory();

// Creates a new empty file `<directory>\<prefix>XXXX.tmp` (XXXX: four
// upper-case hexadecimal digits) with exclusive creation and puts its full
// library path into `name`. The whole prefix is used. not_found when the
// directory is missing, already_exists when every number is taken.
Status make_temp_file_name(std::string_view directory, std::string_view prefix, std::string &name);

// Test hook: the next number make_temp_file_name tries (low 16 bits), so
// tests can predict names. Normally the numbers start at a value derived
// from the process and the clock.
void set_temp_number_start(uint32_t number);

}  // namespace platform

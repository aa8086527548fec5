// DOS date-time values (date in the high half, time in the low half) taken
// apart, and the texts that the messages and the overwrite prompt show.
#pragma once

#include <cstdint>
#include <string>

namespace common {

struct DosDateTime {
  unsigned year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Splits a DOS date-time into its fields as stored (no range checks).
DosDateTime split_dos_date_time(uint32_t value);

// Packs fields into a DOS date-time: year - 1980 taken modulo 128.
uint32_t make_dos_date_time(unsigned year, unsigned month, unsigned day, unsigned hour = 0,
                            unsigned minute = 0, unsigned second = 0);

// English month name for 1..12; months outside that range read as January.
const char *month_name(unsigned month);

// "%2u %s %u %2u:%02u": day, month name, year, hour, minute (the overwrite
// prompt's date text; a month outside 1..12 shows as January).
std::string prompt_date_text(uint32_t value);

// "%u-%02u-%02u|%02u:%02u:%02u" of the listing messages (a month outside 1..12
// shows as 6).
std::string listing_date_text(uint32_t value);

}  // namespace common

// Field extraction and date texts of DOS date-time values.
#include "common/dos_date_time.h"

#include <cstdio>

namespace common {

// Unpacks the packed value by fixed bit ranges: year offset from 1980 in bits 25-31, month 21-24,
// day 16-20, hour 11-15, minute 5-10, and seconds halved in bits 0-4. For example, a low field of
// 7 gives second 14. No field is range-checked, so month 0 or day 31 of any month passes through.
DosDateTime split_dos_date_time(uint32_t v) {
  DosDateTime d;
  d.year = 1980 + ((v >> 25) & 0x7F);
  d.month = (v >> 21) & 0x0F;
  d.day = (v >> 16) & 0x1F;
  d.hour = (v >> 11) & 0x1F;
  d.minute = (v >> 5) & 0x3F;
  d.second = (v & 0x1F) * 2;
  return d;
}

// Each field is masked, not checked, so out-of-range values wrap into other values. A year before
// 1980 wraps through unsigned subtraction. An odd second loses one: 59 is stored as 29 and reads
// back as 58.
uint32_t make_dos_date_time(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second) {
  return (((year - 1980) & 0x7Fu) << 25) | ((month & 0x0Fu) << 21) | ((day & 0x1Fu) << 16) |
         ((hour & 0x1Fu) << 11) | ((minute & 0x3Fu) << 5) | ((second / 2) & 0x1Fu);
}

// Any month outside 1..12, including 0, falls back to the first name, so the result can always be
// printed.
const char *month_name(unsigned month) {
  static const char *const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return (month >= 1 && month <= 12) ? names[month - 1] : names[0];
}

std::string prompt_date_text(uint32_t value) {
  DosDateTime d = split_dos_date_time(value);
  char text[64];
  std::snprintf(text, sizeof text, "%2u %s %u %2u:%02u", d.day, month_name(d.month), d.year, d.hour, d.minute);
  return text;
}

std::string listing_date_text(uint32_t value) {
  DosDateTime d = split_dos_date_time(value);
  // The listing text replaces an invalid month with 6, while the prompt text relies on
  // month_name's fallback to the first month.
  unsigned month = (d.month >= 1 && d.month <= 12) ? d.month : 6;
  char text[64];
  std::snprintf(text, sizeof text, "%u-%02u-%02u|%02u:%02u:%02u", d.year, month, d.day, d.hour, d.minute,
                d.second);
  return text;
}

}  // namespace common

// File times: a file's modification time, its conversion to and from DOS
// date-time in local time, and the millisecond tick count. Conversions read
// the time zone afresh (TZ) on every call.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace platform {

// DOS date-time of 1980-01-01 00:00:00, the earliest value.
inline constexpr uint32_t dos_date_time_minimum = 0x00210000;
// DOS date-time of 2107-12-31 23:59:58, the latest value.
inline constexpr uint32_t dos_date_time_maximum = 0xFF9FBF7D;

// Converts a time (seconds since 1970 UTC plus nanoseconds) to a DOS date-time
// in local time: rounded up to an even number of seconds (any fraction counts
// as a second), clamped to dos_date_time_minimum for earlier times and to
// dos_date_time_maximum for later ones.
uint32_t to_dos_date_time(int64_t seconds, int32_t nanoseconds = 0);

// Converts a DOS date-time taken as local time to seconds since 1970 UTC.
// Fields out of range (month 0 or 13, day 0, hour 25, ...) carry over as the
// calendar does (month 13 is January of the next year).
int64_t from_dos_date_time(uint32_t dos_date_time);

// A file's modification time.
Status get_modification_time(std::string_view path, int64_t &seconds, int32_t &nanoseconds);

// Sets a file's modification and access times to `seconds` (whole seconds).
Status set_modification_time(std::string_view path, int64_t seconds);

// The modification time as DOS date-time (to_dos_date_time of it).
Status get_dos_date_time(std::string_view path, uint32_t &dos_date_time);

// Sets modification and access times to the DOS date-time taken as local time.
Status set_dos_date_time(std::string_view path, uint32_t dos_date_time);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t tick_count();

// Test hook: tick_count() returns what `source` returns; nullptr restores the
// clock.
void set_tick_count_source(uint32_t (*source)());

}  // namespace platform

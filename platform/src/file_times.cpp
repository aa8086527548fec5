// File modification times, DOS date-time conversions in local time, and the
// millisecond tick count (with a hook so tests can inject it).
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "operation_gate.h"
#include "platform/paths.h"

namespace platform {

namespace {

std::atomic<uint32_t (*)()> tick_source{nullptr};

// Reads the zone setting again when TZ changed since the last call (tests
// change it). Without TZ the C library would look at the zone file on every
// call, which a scan of many files cannot afford.
void follow_zone_setting() {
  static std::mutex lock;
  static bool read = false;
  static std::optional<std::string> last;
  const char *zone = std::getenv("TZ");
  std::lock_guard<std::mutex> guard(lock);
  if (read && (zone ? last && *last == zone : !last)) return;
  read = true;
  last = zone ? std::optional<std::string>(zone) : std::nullopt;
  tzset();
}

bool local_fields(int64_t seconds, std::tm &fields) {
  std::time_t value = static_cast<std::time_t>(seconds);
  return localtime_r(&value, &fields) != nullptr;
}

}  // namespace

uint32_t to_dos_date_time(int64_t seconds, int32_t nanoseconds) {
  follow_zone_setting();
  if (nanoseconds > 0) ++seconds;
  std::tm fields{};
  if (!local_fields(seconds, fields)) return seconds < 0 ? dos_date_time_minimum : dos_date_time_maximum;
  // DOS keeps two-second steps; an odd second is rounded up.
  if (fields.tm_sec % 2 != 0) {
    ++seconds;
    if (!local_fields(seconds, fields)) return dos_date_time_maximum;
  }
  int year = fields.tm_year + 1900;
  if (year < 1980) return dos_date_time_minimum;
  if (year > 2107) return dos_date_time_maximum;
  int second = fields.tm_sec > 59 ? 59 : fields.tm_sec;  // a leap second stays in its minute
  return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(fields.tm_mon + 1) << 21) |
         (static_cast<uint32_t>(fields.tm_mday) << 16) | (static_cast<uint32_t>(fields.tm_hour) << 11) |
         (static_cast<uint32_t>(fields.tm_min) << 5) | static_cast<uint32_t>(second / 2);
}

int64_t from_dos_date_time(uint32_t dos_date_time) {
  // mktime reads the zone setting itself.
  std::tm fields{};
  fields.tm_year = static_cast<int>((dos_date_time >> 25) & 0x7F) + 80;
  fields.tm_mon = static_cast<int>((dos_date_time >> 21) & 0x0F) - 1;
  fields.tm_mday = static_cast<int>((dos_date_time >> 16) & 0x1F);
  fields.tm_hour = static_cast<int>((dos_date_time >> 11) & 0x1F);
  fields.tm_min = static_cast<int>((dos_date_time >> 5) & 0x3F);
  fields.tm_sec = static_cast<int>(dos_date_time & 0x1F) * 2;
  fields.tm_isdst = -1;  // let the zone decide whether summer time applies
  return static_cast<int64_t>(std::mktime(&fields));
}

Status get_modification_time(std::string_view path, int64_t &seconds, int32_t &nanoseconds) {
  auto host = to_host_path(path);
  if (!host) return Status::not_found;
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return status_from_os_error(errno);
  seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  return Status::ok;
}

Status set_modification_time(std::string_view path, int64_t seconds) {
  if (Status injected = operation_gate::check(Operation::set_time); !succeeded(injected)) return injected;
  auto host = to_host_path(path);
  if (!host) return Status::not_found;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, host->c_str(), times, 0) != 0) return status_from_os_error(errno);
  return Status::ok;
}

Status get_dos_date_time(std::string_view path, uint32_t &dos_date_time) {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  Status status = get_modification_time(path, seconds, nanoseconds);
  if (succeeded(status)) dos_date_time = to_dos_date_time(seconds, nanoseconds);
  return status;
}

Status set_dos_date_time(std::string_view path, uint32_t dos_date_time) {
  return set_modification_time(path, from_dos_date_time(dos_date_time));
}

uint32_t tick_count() {
  if (auto source = tick_source.load()) return source();
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(milliseconds);
}

void set_tick_count_source(uint32_t (*source)()) { tick_source.store(source); }

}  // namespace platform

// Directory enumeration with wildcards as on the original platform: `*` and
// `?`, letter case ignored, `*.*` also matching names without a dot. There
// are no short (8.3) names: the short form of a name is the name itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// True when `name` matches `pattern`: `*` any run of characters, `?` exactly
// one, letters compared without regard to case. A pattern ending in `.*`
// also matches the name without that extension (so `*.*` matches every name
// and `readme.*` matches `readme`); a pattern ending in a single `.` also
// matches names without a dot (`*.` lists names without extension).
bool wildcard_match(std::string_view pattern, std::string_view name);

// One directory entry found by a search.
struct FoundFile {
  std::string name;              // long name; also the short name
  uint32_t attributes = 0;       // DOS attributes (attributes.h)
  uint64_t size = 0;             // bytes, 0 for directories
  int64_t modification_time = 0; // seconds since 1970 UTC
  int32_t modification_nanoseconds = 0;
  uint32_t dos_date_time = 0;    // modification time as DOS date-time, local time
};

// A FindFirst/FindNext search. The pattern is a library path whose last
// component may hold wildcards (`C:\data\*.txt`); the directory part is
// resolved with full_path() and to_host_path(). The entries `.` and `..` are
// never returned. Entries come in a fixed order (letter case ignored, then
// byte order), so enumeration is deterministic. Entries that vanish between
// listing and reading their status are skipped.
//
//   DirectorySearch search;
//   for (bool more = succeeded(search.first(pattern)); more; more = search.next())
//     use(search.current());
class DirectorySearch {
 public:
  // Starts the search; ok when at least one entry matched, not_found when the
  // directory exists and nothing matched, not_found / not_directory /
  // access_denied when the directory cannot be listed.
  Status first(std::string_view pattern);

  // Moves to the next match; false when there is none (the search is over).
  bool next();

  // The entry the search stands on (valid after first() returned ok and while
  // next() returns true).
  const FoundFile &current() const { return entries_[position_]; }

  // Ends the search early (the destructor does the same).
  void close();

 private:
  std::vector<FoundFile> entries_;
  std::size_t position_ = 0;
};

}  // namespace platform

// Field by field composition of the EntryListed message.
#include "entry_listing.h"

#include <algorithm>
#include <climits>

#include "common/dos_date_time.h"

namespace torvik32 {

int listing_ratio(const ArchiveEntry &e) {
  uint64_t u = e.uncompressed_size;
  uint64_t c = e.compressed_size;
  if (e.flags & flag_encrypted) c = c >= 12 ? c - 12 : 0;
  if (u == 0) return 100;
  int64_t ratio = 100 - static_cast<int64_t>(c * 100 / u);
  return static_cast<int>(std::max<int64_t>(ratio, INT_MIN));
}

unsigned listing_method(const ArchiveEntry &e) {
  if (e.method == 0) return 0;
  if (e.method == 8) return 80 + ((e.flags >> 1) & 3);
  if (e.method <= 7) return 10u * e.method;
  return 255;
}

void compose_entry_listed(common::MessageBuffer &b, const std::string &archive_name, const ArchiveEntry &e) {
  b.begin(0, common::EntryListed);
  b.append("%s", archive_name.c_str());
  if (e.external_attributes & 0x10)
    b.append("|%s|", e.internal_name.c_str());
  else
    b.append("||%s", e.internal_name.c_str());
  b.append("|%lu", static_cast<unsigned long>(e.uncompressed_size));
  b.append("|%lu", static_cast<unsigned long>(e.compressed_size));
  b.append("|%d", listing_ratio(e));
  b.append("|%s", common::listing_date_text(e.dos_date_time).c_str());
  b.append("|%lu", static_cast<unsigned long>(e.external_attributes));
  b.append("|%u", listing_method(e));
  b.append((e.flags & flag_encrypted) ? "|1" : "|0");
  b.append("|%.8lx", static_cast<unsigned long>(e.crc32));
  b.append((e.internal_attributes & 1) ? "|0" : "|1");
  b.append("|%d.%d", e.version_made_by / 10, e.version_made_by % 10);
  b.append("|%d.%d|", e.version_needed / 10, e.version_needed % 10);
}

}  // namespace torvik32

// Field by field composition of the EntryListed message.
#include "entry_listing.h"

#include <algorithm>
#include <climits>

#include "common/dos_date_time.h"
#include "common/traditional_crypt.h"
#include "torvik_common.h"

namespace torvik32 {

// Percentage saved, truncated toward zero: an encrypted entry of 1000 bytes stored in 412 counts
// its 12 header bytes out, so 100 - 400*100/1000 = 60.
int listing_ratio(const ArchiveEntry &e) {
  uint64_t u = e.uncompressed_size;
  uint64_t c = e.compressed_size;
  // The encryption header is not part of the data's ratio.
  if (e.flags & common::flag_encrypted)
    c = c >= common::encryption_header_size ? c - common::encryption_header_size : 0;
  // An empty entry lists as 100.
  if (u == 0) return 100;
  int64_t ratio = 100 - static_cast<int64_t>(c * 100 / u);
  // Data that grew gives a negative ratio.
  return static_cast<int>(std::max<int64_t>(ratio, INT_MIN));
}

unsigned listing_method(const ArchiveEntry &e) {
  if (e.method == common::method_stored) return TORVIK_LISTED_STORED;
  if (e.method == common::method_deflated)
    return TORVIK_LISTED_DEFLATED_NORMAL + ((e.flags & common::flag_deflate_options) >> 1);
  // Other methods below 8 list as ten times their number, so method 6 gives 60.
  if (e.method < common::method_deflated) return 10u * e.method;
  return TORVIK_LISTED_UNKNOWN;
}

void compose_entry_listed(common::MessageBuffer &b, const std::string &archive_name, const ArchiveEntry &e) {
  b.begin(common::compression_library, common::EntryListed);
  b.append("%s", archive_name.c_str());
  // A folder's name fills the first name field, a file's the second.
  if (e.external_attributes & common::external_directory)
    b.append("|%s|", e.internal_name.c_str());
  else
    b.append("||%s", e.internal_name.c_str());
  b.append("|%lu", static_cast<unsigned long>(e.uncompressed_size));
  b.append("|%lu", static_cast<unsigned long>(e.compressed_size));
  b.append("|%d", listing_ratio(e));
  b.append("|%s", common::listing_date_text(e.dos_date_time).c_str());
  b.append("|%lu", static_cast<unsigned long>(e.external_attributes));
  b.append("|%u", listing_method(e));
  b.append((e.flags & common::flag_encrypted) ? "|1" : "|0");
  b.append("|%.8lx", static_cast<unsigned long>(e.crc32));
  // The text bit set lists as 0, clear as 1.
  b.append((e.internal_attributes & common::internal_attribute_text) ? "|0" : "|1");
  // A version of 20 is written as "2.0".
  b.append("|%d.%d", e.version_made_by / 10, e.version_made_by % 10);
  b.append("|%d.%d|", e.version_needed / 10, e.version_needed % 10);
}

}  // namespace torvik32

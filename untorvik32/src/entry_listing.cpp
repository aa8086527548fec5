// EntryListed: one line per selected entry in view mode, with the stored path
// split into folder and name, the rounded saving and the first extra block.
#include "entry_listing.h"

#include "common/dos_date_time.h"
#include "common/le_record.h"
#include "size_ratios.h"
#include "common/traditional_crypt.h"
#include "torvik_common.h"

namespace untorvik32 {

unsigned listed_method_code(uint16_t method, uint16_t flags) {
  if (method == common::method_stored) return TORVIK_LISTED_STORED;
  if (method < common::method_deflated) return 10u * method;
  if (method == common::method_deflated)
    return TORVIK_LISTED_DEFLATED_NORMAL + ((flags & common::flag_deflate_options) >> 1);
  return TORVIK_LISTED_UNKNOWN;
}

void send_entry_listed(common::MessageSender &sender, const std::string &archive_path,
                       const ArchiveReader &reader) {
  const CentralRecord &c = reader.central();
  const std::string &name = reader.name();
  auto &out = sender.buffer();
  sender.begin(common::EntryListed);
  out.append("%s", archive_path.c_str());
  std::size_t cut = name.rfind('\\');
  if (c.external_attributes & common::external_directory) {
    out.append("|%s|", name.c_str());
  } else if (cut != std::string::npos) {
    out.append("|%s|%s", name.substr(0, cut).c_str(), name.substr(cut + 1).c_str());
  } else {
    out.append("||%s", name.c_str());
  }
  const bool encrypted = c.flags & common::flag_encrypted;
  // Sizes are 64-bit decimal fields.
  out.append("|%llu", static_cast<unsigned long long>(c.uncompressed_size));
  out.append("|%llu", static_cast<unsigned long long>(c.compressed_size));
  // The encryption header is not part of the data's saving.
  uint64_t data_size = c.compressed_size;
  if (encrypted)
    data_size = data_size >= common::encryption_header_size ? data_size - common::encryption_header_size : 0;
  out.append("|%d", (size_ratio_permille(data_size, c.uncompressed_size) + 5) / 10);
  out.append("|%s", common::listing_date_text(c.date_time).c_str());
  out.append("|%lu", static_cast<unsigned long>(c.external_attributes));
  out.append("|%u", listed_method_code(c.method, c.flags));
  out.append(encrypted ? "|1" : "|0");
  out.append("|%.8lx", static_cast<unsigned long>(c.crc32));
  out.append((c.internal_attributes & common::internal_attribute_text) ? "|0" : "|1");
  out.append("|%d.%d", c.version_made_by / 10, c.version_made_by % 10);
  out.append("|%d.%d", c.version_needed / 10, c.version_needed % 10);
  const auto &extra = reader.extra();
  if (extra.empty()) {
    out.append("|0|0||");
  } else {
    unsigned id = extra.size() >= 2 ? common::load_le16(extra.data()) : extra[0];
    unsigned size = extra.size() >= 4 ? common::load_le16(extra.data() + 2) : 0;
    // A block that claims more than the field holds shows only what is there.
    std::size_t held = extra.size() >= 4 ? extra.size() - 4 : 0;
    std::size_t copied = std::min<std::size_t>(size, held);
    out.append("|%u|%u|", id, size);
    if (copied) out.append_bytes(extra.data() + 4, copied);
    out.append("|");
  }
  sender.send(common::EntryListed);
}

}  // namespace untorvik32

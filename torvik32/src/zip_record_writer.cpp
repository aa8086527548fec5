// Record layouts as this system writes them; every integer little-endian.
#include "zip_record_writer.h"

#include "common/le_record.h"

namespace torvik32 {

std::vector<unsigned char> local_header_bytes(const ArchiveEntry &e) {
  std::vector<unsigned char> out;
  // Reserving the fixed header plus the name and local extra lets the record be built with no
  // reallocation.
  out.reserve(common::local_header_size + e.internal_name.size() + e.local_extra.size());
  common::RecordWriter w(out);
  w.u32(common::local_header_signature)
      .u16(e.version_needed)
      .u16(e.local_flags)
      .u16(e.method)
      .u32(e.dos_date_time)
      .u32(e.crc32)
      .u32(e.compressed_size)
      .u32(e.uncompressed_size)
      .u16(static_cast<uint16_t>(e.internal_name.size()))
      .u16(static_cast<uint16_t>(e.local_extra.size()))
      .text(e.internal_name)
      .bytes(e.local_extra.data(), e.local_extra.size());
  return out;
}

std::vector<unsigned char> memory_image_header_bytes(const ArchiveEntry &e) {
  std::vector<unsigned char> out;
  // Only the data-descriptor bit and the entry's encryption bit survive from the flags. The
  // method's high byte is cut off. The three 32-bit values follow these two bytes, giving 2 + 12 =
  // 14 bytes.
  out.push_back(static_cast<unsigned char>(common::flag_data_descriptor | (e.flags & common::flag_encrypted)));
  out.push_back(static_cast<unsigned char>(e.method));
  common::RecordWriter w(out);
  w.u32(e.crc32)
      .u32(e.compressed_size)
      .u32(e.uncompressed_size);
  return out;
}

bool write_local_header(const ArchiveEntry &entry, ArchiveOutput &output) {
  // Memory output pairs the 14-byte image header with write_data_descriptor writing nothing, so an
  // entry there is that header followed by its data; file output gets the full local header and,
  // where the caller writes one, a descriptor.
  auto bytes = output.to_memory() ? memory_image_header_bytes(entry) : local_header_bytes(entry);
  return output.write(bytes.data(), bytes.size());
}

bool write_data_descriptor(const ArchiveEntry &e, ArchiveOutput &output) {
  // Nothing is written to memory output, and true is returned so callers treat it as done.
  if (output.to_memory()) return true;
  // The buffer is signature, CRC-32, compressed size and uncompressed size, each 32 bits, at
  // offsets 0, 4, 8 and 12.
  unsigned char d[common::data_descriptor_size];
  common::store_le32(d, common::data_descriptor_signature);
  common::store_le32(d + 4, e.crc32);
  common::store_le32(d + 8, e.compressed_size);
  common::store_le32(d + 12, e.uncompressed_size);
  return output.write(d, sizeof d);
}

bool write_central_header(const ArchiveEntry &e, ArchiveOutput &output) {
  auto out = central_header_bytes(e);
  return output.write(out.data(), out.size());
}

// Unlike the local header, this record uses `flags` rather than `local_flags`. It adds the
// comment, disk, attributes and local header offset, and its reserve matches
// central_header_length.
std::vector<unsigned char> central_header_bytes(const ArchiveEntry &e) {
  std::vector<unsigned char> out;
  out.reserve(central_header_length(e));
  common::RecordWriter w(out);
  w.u32(common::central_header_signature)
      .u16(e.version_made_by)
      .u16(e.version_needed)
      .u16(e.flags)
      .u16(e.method)
      .u32(e.dos_date_time)
      .u32(e.crc32)
      .u32(e.compressed_size)
      .u32(e.uncompressed_size)
      .u16(static_cast<uint16_t>(e.internal_name.size()))
      .u16(static_cast<uint16_t>(e.central_extra.size()))
      .u16(static_cast<uint16_t>(e.comment.size()))
      .u16(e.disk_number_start)
      .u16(e.internal_attributes)
      .u32(e.external_attributes)
      .u32(e.local_header_offset)
      .text(e.internal_name)
      .bytes(e.central_extra.data(), e.central_extra.size())
      .bytes(e.comment.data(), e.comment.size());
  return out;
}

bool write_end_record(uint16_t this_disk, uint16_t central_start_disk, uint16_t entry_count,
                      uint32_t central_size, uint32_t central_offset,
                      const std::vector<unsigned char> &comment, ArchiveOutput &output) {
  auto out = end_record_bytes(this_disk, central_start_disk, entry_count, central_size, central_offset, comment);
  return output.write(out.data(), out.size());
}

std::vector<unsigned char> end_record_bytes(uint16_t this_disk, uint16_t central_start_disk, uint16_t entry_count,
                                            uint32_t central_size, uint32_t central_offset,
                                            const std::vector<unsigned char> &comment) {
  std::vector<unsigned char> out;
  common::RecordWriter w(out);
  // entry_count fills both the this-disk and the total fields, so both counts are always equal.
  w.u32(common::end_record_signature)
      .u16(this_disk)
      .u16(central_start_disk)
      .u16(entry_count)
      .u16(entry_count)
      .u32(central_size)
      .u32(central_offset)
      .u16(static_cast<uint16_t>(comment.size()))
      .bytes(comment.data(), comment.size());
  return out;
}

uint64_t central_header_length(const ArchiveEntry &e) {
  return common::central_header_size + e.internal_name.size() + e.central_extra.size() + e.comment.size();
}

// The first invalid sequence returns false at once, so a name that is only partly UTF-8 gets no
// flag. Example "é" = C3 A9: C3 & E0 is C0, so length 2 and value 3. Then A9 gives (3 << 6) | 29 =
// E9, which is at least 80, so the name is valid and the result is true.
bool needs_utf8_flag(const std::string &name) {
  bool any_high = false;
  std::size_t i = 0;
  while (i < name.size()) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    any_high = true;
    std::size_t length;
    uint32_t min;
    uint32_t value;
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, value = c & 0x07;
    } else {
      // A continuation byte (80-BF) or a byte F8-FF cannot start a sequence.
      return false;
    }
    // A sequence cut off by the end of the name fails here, before any byte past the end is read.
    if (i + length > name.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto t = static_cast<unsigned char>(name[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      value = (value << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  // A name of plain ASCII returns false, since it needs no flag.
  return any_high;
}

}  // namespace torvik32

// Hand-built ZIP records for reader tests: each field written explicitly, so
// tests can make any one of them disagree with the others.
#pragma once

#include <cstdint>
#include <string>

namespace torvik_test {

// Writes v little-endian, low byte first: put16(b, 0x1234) appends 0x34 and then 0x12.
inline void put16(std::string &b, uint16_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>(v >> 8);
}
// The low half goes first, so put32(b, 0x04034B50) appends the bytes 50 4B 03 04, that is
// "PK\x03\x04".
inline void put32(std::string &b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}

// With its defaults the entry is a stored (method 0), five-byte "hello" named a.txt with a
// matching CRC. Tests change a single field to make the records disagree.
struct CraftedEntry {
  std::string name = "a.txt";
  std::string data = "hello";
  uint16_t version_needed = 10;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dos_date_time = 0x2E654A3C;
  uint32_t crc = 0x3610A686;  // CRC-32 of "hello"
  std::string extra;
  std::string comment;
  uint16_t version_made_by = 20;
  uint32_t external = 0x20;
};

// Local header (sizes 0 when `sizes_in_descriptor`), data and, when bit 3 is
// set, a data descriptor.
inline std::string local_record(const CraftedEntry &e, bool sizes_in_descriptor = false) {
  std::string b;
  put32(b, 0x04034B50);
  put16(b, e.version_needed);
  put16(b, e.flags);
  put16(b, e.method);
  put32(b, e.dos_date_time);
  // With sizes_in_descriptor set, the CRC and both sizes in the local header are written as 0.
  put32(b, sizes_in_descriptor ? 0 : e.crc);
  // The compressed and uncompressed sizes are both data.size(), because data is written exactly as
  // given.
  put32(b, sizes_in_descriptor ? 0 : static_cast<uint32_t>(e.data.size()));
  put32(b, sizes_in_descriptor ? 0 : static_cast<uint32_t>(e.data.size()));
  put16(b, static_cast<uint16_t>(e.name.size()));
  put16(b, static_cast<uint16_t>(e.extra.size()));
  // The name, extra field and data follow the 30-byte fixed part of the header.
  b += e.name + e.extra + e.data;
  // The descriptor depends only on flag bit 3, not on sizes_in_descriptor, so a test can set
  // either one without the other.
  if (e.flags & 8) {
    put32(b, 0x08074B50);
    put32(b, e.crc);
    put32(b, static_cast<uint32_t>(e.data.size()));
    put32(b, static_cast<uint32_t>(e.data.size()));
  }
  return b;
}

// offset must be where this entry's local record begins in the whole archive, preamble included.
inline std::string central_record(const CraftedEntry &e, uint32_t offset) {
  std::string b;
  put32(b, 0x02014B50);
  put16(b, e.version_made_by);
  put16(b, e.version_needed);
  put16(b, e.flags);
  put16(b, e.method);
  put32(b, e.dos_date_time);
  put32(b, e.crc);
  put32(b, static_cast<uint32_t>(e.data.size()));
  put32(b, static_cast<uint32_t>(e.data.size()));
  put16(b, static_cast<uint16_t>(e.name.size()));
  put16(b, static_cast<uint16_t>(e.extra.size()));
  put16(b, static_cast<uint16_t>(e.comment.size()));
  // The disk number start and the internal attributes are always written as 0.
  put16(b, 0);
  put16(b, 0);
  put32(b, e.external);
  put32(b, offset);
  b += e.name + e.extra + e.comment;
  return b;
}

// Both disk numbers are 0, and count is written twice: once as the entries on this disk and once
// as the total.
inline std::string end_record(uint16_t count, uint32_t size, uint32_t offset, const std::string &comment = "") {
  std::string b;
  put32(b, 0x06054B50);
  put16(b, 0);
  put16(b, 0);
  put16(b, count);
  put16(b, count);
  put32(b, size);
  put32(b, offset);
  put16(b, static_cast<uint16_t>(comment.size()));
  b += comment;
  return b;
}

// A consistent archive of the given entries after `preamble`.
inline std::string crafted_archive(const std::vector<CraftedEntry> &entries, const std::string &preamble = "",
                                   const std::string &comment = "") {
  // Offsets are measured from the start of the preamble, so a 10-byte preamble puts the first
  // local record at offset 10.
  std::string b = preamble;
  std::vector<uint32_t> offsets;
  for (const auto &e : entries) {
    offsets.push_back(static_cast<uint32_t>(b.size()));
    b += local_record(e);
  }
  // The central directory begins right after the last local record.
  uint32_t cd = static_cast<uint32_t>(b.size());
  for (std::size_t i = 0; i < entries.size(); ++i) b += central_record(entries[i], offsets[i]);
  // The size covers the central records only, from cd up to the current end of the buffer.
  b += end_record(static_cast<uint16_t>(entries.size()), static_cast<uint32_t>(b.size() - cd), cd, comment);
  return b;
}

}  // namespace torvik_test

// Reading a spanned set from outside the library: the volumes in disk order
// are joined into one ordinary archive (offsets made absolute), and the set's
// layout is checked record by record: no central record or end record may
// cross from one volume to the next.
#pragma once

#include <string>
#include <vector>

#include "torvik_sandbox.h"

namespace torvik_test {

struct SpannedLayout {
  bool ok = false;
  std::string error;
  // Per central record: the disk and the offset of its local header.
  std::vector<std::pair<uint16_t, uint32_t>> local_headers;
  uint16_t end_disk = 0, central_disk = 0;
  uint16_t entries_this_disk = 0, total_entries = 0;
  uint32_t central_offset = 0;
  std::size_t end_offset = 0;  // of the end record on the last volume
};

// Walks the central directory of `volumes` from the end record on the last
// volume, following the records from volume to volume.
inline SpannedLayout spanned_layout(const std::vector<std::string> &volumes) {
  SpannedLayout out;
  if (volumes.empty()) {
    out.error = "no volumes";
    return out;
  }
  const std::string &last = volumes.back();
  std::size_t end = std::string::npos;
  for (std::size_t i = last.size() >= 22 ? last.size() - 22 + 1 : 0; i-- > 0;) {
    if (le32(last, i) == 0x06054B50) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) {
    out.error = "no end record on the last volume";
    return out;
  }
  if (end + 22 + le16(last, end + 20) != last.size()) {
    out.error = "end record does not reach the end of the last volume";
    return out;
  }
  out.end_offset = end;
  out.end_disk = le16(last, end + 4);
  out.central_disk = le16(last, end + 6);
  out.entries_this_disk = le16(last, end + 8);
  out.total_entries = le16(last, end + 10);
  out.central_offset = le32(last, end + 16);
  if (out.end_disk + 1u != volumes.size()) {
    out.error = "end record names disk " + std::to_string(out.end_disk);
    return out;
  }
  std::size_t disk = out.central_disk, at = out.central_offset;
  for (unsigned i = 0; i < out.total_entries; ++i) {
    if (disk < volumes.size() && at == volumes[disk].size()) {
      ++disk;
      at = 0;
    }
    if (disk >= volumes.size()) {
      out.error = "central directory runs past the last volume";
      return out;
    }
    const std::string &v = volumes[disk];
    if (at + 46 > v.size() || le32(v, at) != 0x02014B50) {
      out.error = "central record " + std::to_string(i) + " missing or split at disk " + std::to_string(disk);
      return out;
    }
    std::size_t length = 46 + le16(v, at + 28) + le16(v, at + 30) + le16(v, at + 32);
    if (at + length > v.size()) {
      out.error = "central record " + std::to_string(i) + " split between volumes";
      return out;
    }
    out.local_headers.emplace_back(le16(v, at + 34), le32(v, at + 42));
    at += length;
  }
  out.ok = true;
  return out;
}

// The set as one ordinary archive: volumes joined, central offsets and the
// end record made absolute. Empty when the layout is not sound.
inline std::string joined_archive(const std::vector<std::string> &volumes, std::string *error = nullptr) {
  SpannedLayout layout = spanned_layout(volumes);
  if (!layout.ok) {
    if (error) *error = layout.error;
    return {};
  }
  std::vector<uint64_t> start(volumes.size() + 1, 0);
  std::string all;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    start[i] = all.size();
    all += volumes[i];
  }
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) all[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  auto put16 = [&](std::size_t at, uint16_t v) {
    all[at] = static_cast<char>(v & 0xFF);
    all[at + 1] = static_cast<char>(v >> 8);
  };
  // Central records continue from the end of one volume at the start of the next.
  std::size_t end = start[volumes.size() - 1] + layout.end_offset;
  std::size_t p = start[layout.central_disk] + layout.central_offset;
  for (unsigned i = 0; i < layout.total_entries; ++i) {
    put32(p + 42, static_cast<uint32_t>(start[le16(all, p + 34)] + le32(all, p + 42)));
    put16(p + 34, 0);
    p += 46 + le16(all, p + 28) + le16(all, p + 30) + le16(all, p + 32);
  }
  put16(end + 4, 0);
  put16(end + 6, 0);
  put16(end + 8, layout.total_entries);
  put32(end + 16, static_cast<uint32_t>(start[layout.central_disk] + layout.central_offset));
  return all;
}

}  // namespace torvik_test

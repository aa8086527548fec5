// A whole archive of entries already compressed by the test shrinker or
// imploder: local headers, data, central directory and end record, built
// without the libraries so any test or benchmark can write one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace legacy_test {

struct PackedEntry {
  std::string name;
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> packed;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

inline std::uint32_t zip_crc32(const std::vector<std::uint8_t> &data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (auto b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline std::string legacy_archive(const std::vector<PackedEntry> &entries) {
  const auto put16 = [](std::string &s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto put32 = [&](std::string &s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string body, central;
  for (const PackedEntry &e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(body.size());
    const std::uint32_t crc = zip_crc32(e.original);
    // Shared fields of both headers, from "version needed" to "extra length".
    std::string fields;
    put16(fields, e.method == 8 ? 20 : 10);
    put16(fields, e.flags);
    put16(fields, e.method);
    put32(fields, 0x5A8B7000);  // 2025-04-11 14:00:00
    put32(fields, crc);
    put32(fields, static_cast<std::uint32_t>(e.packed.size()));
    put32(fields, static_cast<std::uint32_t>(e.original.size()));
    put16(fields, static_cast<std::uint32_t>(e.name.size()));
    put16(fields, 0);
    put32(body, 0x04034B50);
    body += fields + e.name;
    body.append(e.packed.begin(), e.packed.end());
    put32(central, 0x02014B50);
    put16(central, 20);
    central += fields;
    put16(central, 0);  // comment length
    put16(central, 0);  // disk number start
    put16(central, 0);  // internal attributes
    put32(central, 0x20);
    put32(central, offset);
    central += e.name;
  }
  std::string end;
  put32(end, 0x06054B50);
  put32(end, 0);
  put16(end, static_cast<std::uint32_t>(entries.size()));
  put16(end, static_cast<std::uint32_t>(entries.size()));
  put32(end, static_cast<std::uint32_t>(central.size()));
  put32(end, static_cast<std::uint32_t>(body.size()));
  put16(end, 0);
  return body + central + end;
}

}  // namespace legacy_test

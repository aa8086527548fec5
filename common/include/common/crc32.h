// CRC-32 of the ZIP format: reflected polynomial 0xEDB88320, start value
// 0xFFFFFFFF, result complemented. Entry data, the memory image and the
// traditional encryption keys all use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Continues a finished CRC (0 for none yet) over `size` bytes and returns the
// finished CRC, so crc32(crc32(0, a), b) == crc32(0, a + b).
uint32_t crc32(uint32_t crc, const void *data, std::size_t size);

// The byte-wise table of the reflected CRC, as the encryption keys need it.
const uint32_t *crc32_table();

// One raw (unconditioned) table step, as used by the traditional encryption.
inline uint32_t crc32_step(uint32_t raw, uint8_t byte) {
  return crc32_table()[(raw ^ byte) & 0xFF] ^ (raw >> 8);
}

}  // namespace common

// Compression side of the traditional ZIP encryption: the 12-byte encryption
// header with its check bytes, and the encryption of every entry-data byte
// written after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/traditional_crypt.h"

namespace torvik32 {

// The check value of an entry written to memory: its check bytes are 0xA9 and
// 0x00, and a memory image carries no time, so readers compare against 0.
inline constexpr uint32_t memory_check_value = 11111111;  // 0x00A98AC7

// The check value of an entry written to an archive file: its DOS time in the
// high half, so the check bytes are the low and high byte of the time (such
// entries keep flag bit 3, which tells readers to check against the time).
inline uint32_t file_check_value(uint32_t dos_date_time) { return dos_date_time << 16; }

// One run's password and the keys of the entry being written.
class EntryEncryption {
 public:
  // An empty password means no encryption.
  explicit EntryEncryption(std::string password = {}) : password_(std::move(password)) {}

  bool active() const { return !password_.empty(); }

  // `write_encryption_header`: sets the keys from the password and returns the
  // encrypted header: ten random bytes, then (check_value >> 16) & 0xFF and
  // (check_value >> 24) & 0xFF. The keys then continue into the entry's data.
  // The random bytes come from the system's secure source, so no two headers
  // share them; false when the system cannot give them.
  bool write_encryption_header(uint32_t check_value, std::array<uint8_t, common::encryption_header_size> &header);

  // `encrypt_buffer`: encrypts in place; does nothing without a password.
  void encrypt_buffer(uint8_t *bytes, std::size_t length);
  // Encrypts `plain` into `cipher` (for bytes that must stay as they are);
  // copies them unchanged without a password.
  void encrypt_copy(const uint8_t *plain, uint8_t *cipher, std::size_t length);

 private:
  std::string password_;
  common::TraditionalCrypt crypt_;
};

}  // namespace torvik32

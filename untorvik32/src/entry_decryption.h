// Decompression side of the traditional ZIP encryption: the password test
// against an entry's 12-byte encryption header, and the decryption of the
// entry's data as the archive reader hands it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive_reader.h"
#include "common/traditional_crypt.h"

namespace untorvik32 {

// The byte the last header byte must decrypt to: the high byte of the DOS
// time when the entry has a data descriptor (flag bit 3: its writer did not
// know the CRC yet), otherwise the high byte of the CRC-32.
uint8_t encryption_check_byte(const LocalRecord &local);

// One run's decryption keys, attached to the reader for an encrypted entry.
class EntryDecryption final : public DataDecryptor {
 public:
  // `check_encryption_header`: sets the keys from `password`, decrypts the 12
  // header bytes and compares the last with `check_byte`. True when they agree;
  // the keys then continue into the entry's data. Only one byte is compared,
  // so about one wrong password in 256 passes; its entry then fails the CRC or
  // its decoder.
  bool check_encryption_header(const uint8_t (&header)[common::encryption_header_size], std::string_view password,
                               uint8_t check_byte);

  void decrypt(uint8_t *bytes, std::size_t count) override { crypt_.decrypt_buffer(bytes, count); }

 private:
  common::TraditionalCrypt crypt_;
};

}  // namespace untorvik32

// The password test of an encrypted entry and its data decryption.
#include "entry_decryption.h"

#include <algorithm>
#include <iterator>

namespace untorvik32 {

uint8_t encryption_check_byte(const LocalRecord &local) {
  // Bits 8 to 15 of date_time are used, because a writer using a data descriptor had no CRC yet.
  if (local.flags & common::flag_data_descriptor) return static_cast<uint8_t>(local.date_time >> 8);
  return static_cast<uint8_t>(local.crc32 >> 24);
}

bool EntryDecryption::check_encryption_header(const uint8_t (&header)[common::encryption_header_size],
                                              std::string_view password, uint8_t check_byte) {
  // The caller's header stays encrypted; decrypting this copy still advances the keys over all 12
  // bytes, ready for the data that follows.
  uint8_t plain[common::encryption_header_size];
  std::copy(std::begin(header), std::end(header), plain);
  crypt_.crypt_init(password);
  crypt_.decrypt_buffer(plain, sizeof plain);
  return plain[common::encryption_header_size - 1] == check_byte;
}

}  // namespace untorvik32

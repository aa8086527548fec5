// The traditional ZIP cipher's key update and its byte loops. The keys are
// held in locals inside each loop: every byte depends on the one before, so
// the loop is as fast as that chain of table look-ups and multiplications.
#include "common/traditional_crypt.h"

#include "common/crc32.h"

namespace common {
namespace {

inline uint32_t crc_step(const uint32_t *table, uint32_t key, uint8_t byte) {
  return table[(key ^ byte) & 0xFF] ^ (key >> 8);
}

}  // namespace

CryptKeys TraditionalCrypt::updated(CryptKeys k, uint8_t plain) {
  const uint32_t *table = crc32_table();
  k.key0 = crc_step(table, k.key0, plain);
  k.key1 = (k.key1 + (k.key0 & 0xFF)) * 134775813u + 1;
  k.key2 = crc_step(table, k.key2, static_cast<uint8_t>(k.key1 >> 24));
  return k;
}

void TraditionalCrypt::crypt_init(std::string_view password) {
  keys_ = CryptKeys{};
  for (char c : password) crypt_update(static_cast<uint8_t>(c));
}

void TraditionalCrypt::encrypt_buffer(uint8_t *bytes, std::size_t length) { encrypt_copy(bytes, bytes, length); }

void TraditionalCrypt::encrypt_copy(const uint8_t *plain, uint8_t *cipher, std::size_t length) {
  const uint32_t *table = crc32_table();
  uint32_t k0 = keys_.key0, k1 = keys_.key1, k2 = keys_.key2;
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t p = plain[i];
    cipher[i] = static_cast<uint8_t>(p ^ stream_byte(k2));
    k0 = crc_step(table, k0, p);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = crc_step(table, k2, static_cast<uint8_t>(k1 >> 24));
  }
  keys_ = CryptKeys{k0, k1, k2};
}

void TraditionalCrypt::decrypt_buffer(uint8_t *bytes, std::size_t length) {
  const uint32_t *table = crc32_table();
  uint32_t k0 = keys_.key0, k1 = keys_.key1, k2 = keys_.key2;
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t p = static_cast<uint8_t>(bytes[i] ^ stream_byte(k2));
    bytes[i] = p;
    k0 = crc_step(table, k0, p);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = crc_step(table, k2, static_cast<uint8_t>(k1 >> 24));
  }
  keys_ = CryptKeys{k0, k1, k2};
}

}  // namespace common

// The key schedule of the traditional ZIP encryption, shared by both
// libraries: three 32-bit keys driven by the CRC-32 table, a key-stream byte
// taken from the third key, and the byte-wise encryption and decryption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

// The encryption header that starts an encrypted entry's data: ten random
// bytes and two check bytes, all encrypted, counted in the compressed size.
inline constexpr std::size_t encryption_header_size = 12;

struct CryptKeys {
  uint32_t key0 = 0x12345678;
  uint32_t key1 = 0x23456789;
  uint32_t key2 = 0x34567890;
};

// One entry's keys. The keys advance with every plain byte, so one object
// serves one entry's bytes in order; crypt_init starts it afresh.
class TraditionalCrypt {
 public:
  // `crypt_init`: the initial keys, then crypt_update with each password byte.
  // The password's bytes are used as they are (no case or code-page change).
  void crypt_init(std::string_view password);

  // `crypt_update`: advances the keys by one plain byte.
  void crypt_update(uint8_t plain) { keys_ = updated(keys_, plain); }

  // `crypt_stream_byte`: the key-stream byte the next byte is XORed with.
  uint8_t crypt_stream_byte() const { return stream_byte(keys_.key2); }

  // `encrypt_buffer` over `length` bytes in place.
  void encrypt_buffer(uint8_t *bytes, std::size_t length);
  // Encrypts `length` bytes of `plain` into `cipher` (which may be `plain`).
  void encrypt_copy(const uint8_t *plain, uint8_t *cipher, std::size_t length);
  // Decrypts `length` bytes in place.
  void decrypt_buffer(uint8_t *bytes, std::size_t length);

  const CryptKeys &keys() const { return keys_; }

  static CryptKeys updated(CryptKeys k, uint8_t plain);
  static uint8_t stream_byte(uint32_t key2) {
    uint32_t t = (key2 | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }

 private:
  CryptKeys keys_;
};

}  // namespace common

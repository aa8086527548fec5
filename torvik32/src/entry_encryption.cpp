// The encryption header and the data encryption of new entries.
#include "entry_encryption.h"

#include <cstring>

#include "platform/secure_random.h"

namespace torvik32 {

bool EntryEncryption::write_encryption_header(uint32_t check_value,
                                              std::array<uint8_t, common::encryption_header_size> &header) {
  uint8_t random[10];
  if (!platform::succeeded(platform::secure_random(random, sizeof random))) return false;
  // The random bytes are first run through the password's key stream, as the
  // format's writers do; the result is as random as its input.
  crypt_.crypt_init(password_);
  for (std::size_t n = 0; n < sizeof random; ++n) {
    uint8_t t = crypt_.crypt_stream_byte();
    crypt_.crypt_update(random[n]);
    header[n] = static_cast<uint8_t>(random[n] ^ t);
  }
  header[10] = static_cast<uint8_t>(check_value >> 16);
  header[11] = static_cast<uint8_t>(check_value >> 24);
  crypt_.crypt_init(password_);
  crypt_.encrypt_buffer(header.data(), header.size());
  return true;
}

void EntryEncryption::encrypt_buffer(uint8_t *bytes, std::size_t length) {
  if (active()) crypt_.encrypt_buffer(bytes, length);
}

void EntryEncryption::encrypt_copy(const uint8_t *plain, uint8_t *cipher, std::size_t length) {
  if (active())
    crypt_.encrypt_copy(plain, cipher, length);
  else if (plain != cipher)
    std::memmove(cipher, plain, length);
}

}  // namespace torvik32

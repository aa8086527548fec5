// The traditional encryption keys against states computed apart from this code
// (traditional_crypt_expected.py, written from the published description of
// the cipher), and encryption and decryption as inverses.
#include "common/traditional_crypt.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A password and the three keys crypt_init must leave after processing it.
struct InitCase {
  std::string password;
  common::CryptKeys keys;
};

// From traditional_crypt_expected.py.
const InitCase init_cases[] = {
    {std::string("", 0), {0x12345678, 0x23456789, 0x34567890}},
    {std::string("\x61", 1), {0x64799C96, 0xB303049C, 0xA253270A}},
    {std::string("\x73\x65\x63\x72\x65\x74", 6), {0xDDA9E469, 0x96212999, 0xF9FC9651}},
    {std::string("\x50\xE4\x73\x73\x20\x77\xF6\x72\x64\xFF", 10), {0xA034AA18, 0x07DDE34F, 0x803DB5CD}},
    {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17"
                 "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20\x21\x22\x23\x24\x25\x26\x27",
                 39),
     {0x2A6C43FF, 0xCA0E036E, 0x5711CFFF}},
};

class CryptInit : public testing::TestWithParam<InitCase> {};

TEST_P(CryptInit, KeysMatchTheIndependentTable) {
  common::TraditionalCrypt crypt;
  crypt.crypt_update(0x55);  // a state left over from an earlier entry must not matter
  // crypt_init must restart from the initial keys rather than the updated state; the empty
  // password shows this by expecting exactly 0x12345678, 0x23456789, 0x34567890.
  crypt.crypt_init(GetParam().password);
  EXPECT_EQ(crypt.keys().key0, GetParam().keys.key0);
  EXPECT_EQ(crypt.keys().key1, GetParam().keys.key1);
  EXPECT_EQ(crypt.keys().key2, GetParam().keys.key2);
}

INSTANTIATE_TEST_SUITE_P(Passwords, CryptInit, testing::ValuesIn(init_cases));

// keys_after is the key state once every plain byte has been folded in.
struct CipherCase {
  std::string password, plain, cipher;
  common::CryptKeys keys_after;
};

// From traditional_crypt_expected.py; the second password has bytes above 0x7F.
const CipherCase cipher_cases[] = {
    {std::string("\x73\x65\x63\x72\x65\x74", 6),
     std::string("\x48\x65\x6C\x6C\x6F\x2C\x20\x57\x6F\x72\x6C\x64\x21\x0A", 14),
     std::string("\x80\x75\xF6\x32\x20\x4D\xE8\x88\xF5\xFF\xB0\x89\xD5\x3D", 14),
     {0x086C29C0, 0x2EA1AC73, 0xF610B2A1}},
    {std::string("\x50\xE4\x73\x73\x20\x77\xF6\x72\x64\xFF", 10),
     std::string("\x00\x25\x4A\x6F\x94\xB9\xDE\x00\x00\x00\x00\x00", 12),
     std::string("\xA7\xAE\x5E\x42\x03\x1A\x64\x67\x9B\x83\x62\x7D", 12),
     {0x57E0EECE, 0x1BF7A59A, 0x209BEE15}},
};

std::vector<uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }

class CryptCipher : public testing::TestWithParam<CipherCase> {};

TEST_P(CryptCipher, EncryptBufferGivesTheIndependentCipherBytesAndKeys) {
  const CipherCase &c = GetParam();
  common::TraditionalCrypt crypt;
  crypt.crypt_init(c.password);
  auto data = bytes_of(c.plain);
  // Encrypting in place must give the table's cipher bytes and end at the table's keys, which ties
  // the key updates to the plain bytes.
  crypt.encrypt_buffer(data.data(), data.size());
  EXPECT_EQ(data, bytes_of(c.cipher));
  EXPECT_EQ(crypt.keys().key0, c.keys_after.key0);
  EXPECT_EQ(crypt.keys().key1, c.keys_after.key1);
  EXPECT_EQ(crypt.keys().key2, c.keys_after.key2);
}

TEST_P(CryptCipher, ByteStepsAgreeWithTheBufferLoops) {
  // The single-byte operations (as the header code uses them) and the loops.
  const CipherCase &c = GetParam();
  common::TraditionalCrypt crypt;
  crypt.crypt_init(c.password);
  std::string cipher;
  for (char ch : c.plain) {
    auto p = static_cast<uint8_t>(ch);
    // The stream byte comes from the keys before this plain byte is folded in; doing crypt_update
    // first would change the stream for every byte.
    cipher.push_back(static_cast<char>(p ^ crypt.crypt_stream_byte()));
    crypt.crypt_update(p);
  }
  EXPECT_EQ(cipher, c.cipher);

  common::TraditionalCrypt decrypt;
  decrypt.crypt_init(c.password);
  auto data = bytes_of(c.cipher);
  // Decryption folds in each recovered plain byte, so it ends at the same key2 as encryption did.
  decrypt.decrypt_buffer(data.data(), data.size());
  EXPECT_EQ(data, bytes_of(c.plain));
  EXPECT_EQ(decrypt.keys().key2, c.keys_after.key2);
}

INSTANTIATE_TEST_SUITE_P(Texts, CryptCipher, testing::ValuesIn(cipher_cases));

TEST(TraditionalCrypt, DecryptionInPiecesUndoesEncryptionWithACopy) {
  std::mt19937 rng(7);
  std::vector<uint8_t> plain(5000);
  for (auto &b : plain) b = static_cast<uint8_t>(rng());
  common::TraditionalCrypt enc;
  enc.crypt_init("pw");
  std::vector<uint8_t> cipher(plain.size());
  // encrypt_copy writes the cipher into a separate buffer and leaves plain as it is.
  enc.encrypt_copy(plain.data(), cipher.data(), plain.size());
  EXPECT_NE(cipher, plain);

  common::TraditionalCrypt dec;
  dec.crypt_init("pw");
  std::vector<uint8_t> data = cipher;
  // Uneven pieces: the keys carry over from one call to the next.
  std::size_t at = 0;
  // The pieces add up to 1 + 7 + 100 + 4000 + 892 = 5000, the whole buffer.
  for (std::size_t piece : {1u, 7u, 100u, 4000u, 892u}) {
    dec.decrypt_buffer(data.data() + at, piece);
    at += piece;
  }
  ASSERT_EQ(at, plain.size());
  EXPECT_EQ(data, plain);
}

TEST(TraditionalCrypt, StreamByteUsesOnlyTheLow16BitsOfKey2WithBit1Set) {
  // (key2 | 2) & 0xFFFF = 0x0002 -> 2 * 3 = 6 >> 8 = 0; 0xFFFF -> 0xFFFF * 0xFFFE >> 8 & 0xFF.
  EXPECT_EQ(common::TraditionalCrypt::stream_byte(0xABCD0000), 0);
  EXPECT_EQ(common::TraditionalCrypt::stream_byte(0x0000FFFF), ((0xFFFFu * 0xFFFEu) >> 8) & 0xFF);
  // The two arguments differ only in bit 1, which stream_byte forces on, so they give the same
  // byte.
  EXPECT_EQ(common::TraditionalCrypt::stream_byte(0x12345679), common::TraditionalCrypt::stream_byte(0x1234567B));
}

}  // namespace

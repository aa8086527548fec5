// Encrypted entries: the one-byte password check against the CRC or (flag
// bit 3) the time, decryption of stored and deflated data, warnings 12 and
// 14, and a wrong password that passes the check ending in a CRC or data
// warning. The archives are built here with fixed header bytes.
#include <gtest/gtest.h>

#include "common/traditional_crypt.h"
#include "run_fixture.h"

namespace untorvik_test {
namespace {

constexpr uint32_t entry_time = 0x5A8B7000;  // DOS time 0x7000: high byte 0x70

// The entry's stored data: a 12-byte header (fixed "random" bytes, then
// `check`) and `payload`, encrypted with one key stream from `password`.
std::string encrypted(const std::string &password, const std::string &payload, uint8_t check) {
  std::string plain = "0123456789";
  plain += static_cast<char>(0x5A);
  plain += static_cast<char>(check);
  plain += payload;
  common::TraditionalCrypt crypt;
  crypt.crypt_init(password);
  crypt.encrypt_buffer(reinterpret_cast<uint8_t *>(plain.data()), plain.size());
  return plain;
}

uint8_t crc_high(const std::string &data) { return static_cast<uint8_t>(crc_of(data) >> 24); }

TestEntry encrypted_entry(const std::string &name, const std::string &data, uint16_t method,
                          const std::string &password, uint8_t check, bool descriptor) {
  std::string payload = method == 8 ? deflate_raw(data) : data;
  return {.name = name, .data = data, .method = method, .flags = 1, .date_time = entry_time,
          .data_descriptor = descriptor, .raw_data = encrypted(password, payload, check)};
}

class DecryptionRun : public RunTest {};

struct CheckRule {
  const char *label;
  bool descriptor;      // flag bit 3
  bool check_is_time;   // the header's check byte is the time's high byte (else the CRC's)
  bool passes;
};

class CheckByteRule : public DecryptionRun, public testing::WithParamInterface<CheckRule> {};

TEST_P(CheckByteRule, ComparesAgainstTheCrcOrWithBit3TheTime) {
  const CheckRule &rule = GetParam();
  const std::string data = "check byte rules";
  ASSERT_NE(crc_high(data), 0x70) << "the two rules must differ for this data";
  uint8_t check = rule.check_is_time ? 0x70 : crc_high(data);
  std::string archive =
      put_archive(build_zip({encrypted_entry("e.txt", data, 0, "pw", check, rule.descriptor)}));
  Untorvik_Decrypt("pw");
  EXPECT_EQ(test(archive), rule.passes ? 1 : 0);
  if (rule.passes) {
    EXPECT_TRUE(recorder.codes(common::WarningReport).empty());
  } else {
    ASSERT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{14}));
    EXPECT_EQ(fields(recorder.texts(common::WarningReport)[0])[1], "e.txt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckByteRule,
    testing::Values(CheckRule{"CrcWithoutBit3", false, false, true}, CheckRule{"TimeWithoutBit3", false, true, false},
                    CheckRule{"TimeWithBit3", true, true, true}, CheckRule{"CrcWithBit3", true, false, false}),
    [](const testing::TestParamInfo<CheckRule> &info) { return info.param.label; });

struct MethodCase {
  const char *label;
  uint16_t method;
  bool descriptor;
};

class EncryptedExtraction : public DecryptionRun, public testing::WithParamInterface<MethodCase> {};

TEST_P(EncryptedExtraction, RightPasswordExtractsTheData) {
  const MethodCase &m = GetParam();
  std::string data;
  for (int i = 0; i < 70000; ++i) data += static_cast<char>("encrypted entry data "[i % 21] + (i % 97 == 0));
  uint8_t check = m.descriptor ? 0x70 : crc_high(data);
  // A non-ASCII password is used byte for byte.
  const std::string password = "p\xE4ss\xFF";
  std::string archive = put_archive(build_zip({encrypted_entry("big.txt", data, m.method, password, check,
                                                               m.descriptor),
                                               {.name = "plain.txt", .data = "not encrypted"}}));
  Untorvik_Decrypt(password.c_str());
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "big.txt"), data);
  EXPECT_EQ(read_file(dir / "out" / "plain.txt"), "not encrypted");
}

INSTANTIATE_TEST_SUITE_P(Methods, EncryptedExtraction,
                         testing::Values(MethodCase{"Stored", 0, false}, MethodCase{"StoredWithDescriptor", 0, true},
                                         MethodCase{"Deflated", 8, false},
                                         MethodCase{"DeflatedWithDescriptor", 8, true}),
                         [](const testing::TestParamInfo<MethodCase> &info) { return info.param.label; });

// A wrong password whose check byte happens to fit (about one in 256): found
// by trying passwords against the fixed header, so the test is deterministic.
std::string wrong_password_passing_check(const std::string &right, const std::string &payload, uint8_t check) {
  std::string entry_data = encrypted(right, payload, check);
  for (int n = 0; n < 100000; ++n) {
    std::string candidate = "wrong" + std::to_string(n);
    common::TraditionalCrypt crypt;
    crypt.crypt_init(candidate);
    std::string header = entry_data.substr(0, common::encryption_header_size);
    crypt.decrypt_buffer(reinterpret_cast<uint8_t *>(header.data()), header.size());
    if (static_cast<uint8_t>(header.back()) == check) return candidate;
  }
  return {};
}

TEST_F(DecryptionRun, WrongPasswordPassingTheCheckByteEndsInTheCrcWarning) {
  const std::string data = "stored data that decrypts to garbage";
  std::string wrong = wrong_password_passing_check("right", data, crc_high(data));
  ASSERT_FALSE(wrong.empty());
  std::string archive = put_archive(build_zip({encrypted_entry("s.txt", data, 0, "right", crc_high(data), false)}));
  Untorvik_Decrypt(wrong.c_str());
  EXPECT_EQ(test(archive), 1);  // decoded through to the end, then the CRC differs
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{15}));
}

TEST_F(DecryptionRun, WrongPasswordPassingTheCheckByteOnDeflatedDataIsACrcOrDataWarning) {
  std::string data(5000, 'd');
  std::string wrong = wrong_password_passing_check("right", deflate_raw(data), crc_high(data));
  ASSERT_FALSE(wrong.empty());
  std::string archive = put_archive(build_zip({encrypted_entry("d.txt", data, 8, "right", crc_high(data), false)}));
  Untorvik_Decrypt(wrong.c_str());
  test(archive);
  auto codes = recorder.codes(common::WarningReport);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_TRUE(codes[0] == 15 || codes[0] == 21) << codes[0];
}

TEST_F(DecryptionRun, EmptyPasswordIsAPasswordToo) {
  const std::string data = "empty password";
  std::string archive = put_archive(build_zip({encrypted_entry("e.txt", data, 0, "", crc_high(data), false)}));
  Untorvik_Decrypt("");
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "e.txt"), data);
}

TEST_F(DecryptionRun, DecryptionEndsWithTheEncryptedEntry) {
  // An encrypted entry between two plain ones: the plain ones after it are
  // read as stored, and a skipped encrypted entry leaves nothing switched on.
  const std::string a = "first plain", s = "secret one", b = "second plain";
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = a},
                                               encrypted_entry("s.txt", s, 0, "pw", crc_high(s), false),
                                               {.name = "b.txt", .data = b, .method = 8},
                                               encrypted_entry("t.txt", s, 0, "other", 0x00, false),
                                               {.name = "c.txt", .data = b}}));
  Untorvik_Decrypt("pw");
  extract(archive);
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), a);
  EXPECT_EQ(read_file(dir / "out" / "s.txt"), s);
  EXPECT_EQ(read_file(dir / "out" / "b.txt"), b);
  EXPECT_EQ(read_file(dir / "out" / "c.txt"), b);
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "t.txt"));
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{14}));
}

TEST_F(DecryptionRun, EncryptedMemoryImageChecksAgainstTimeZero) {
  // A memory image has flag bit 3 and no time: its check byte is 0.
  const std::string data = "memory image data";
  std::string image;
  image += static_cast<char>(9);
  image += static_cast<char>(0);
  std::string body = encrypted("pw", data, 0x00);
  uint32_t crc = crc_of(data);
  for (uint32_t v : {crc, static_cast<uint32_t>(body.size()), static_cast<uint32_t>(data.size())})
    for (int k = 0; k < 4; ++k) image += static_cast<char>((v >> (8 * k)) & 0xFF);
  image += body;
  char target[64] = {};
  Untorvik_FromMemory(image.data(), static_cast<uint32_t>(image.size()));
  Untorvik_ToMemory(target, sizeof target);
  Untorvik_Decrypt("pw");
  EXPECT_EQ(Untorvik(), static_cast<int32_t>(data.size()));
  EXPECT_EQ(std::string(target, data.size()), data);

  Untorvik_FromMemory(image.data(), static_cast<uint32_t>(image.size()));
  Untorvik_ToMemory(target, sizeof target);
  EXPECT_EQ(Untorvik(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 12);
}

}  // namespace
}  // namespace untorvik_test

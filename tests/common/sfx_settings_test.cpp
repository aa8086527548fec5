// The self-extractor settings block: its bytes for known settings, the
// scrambling against hand-worked values, and the reader's refusal of blocks
// that are missing, damaged or not right behind an end record.
#include "common/sfx_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::SfxSettings;
using Bytes = std::vector<unsigned char>;

Bytes bytes_of(const std::string &text) { return Bytes(text.begin(), text.end()); }

// An empty end record with a comment, as the tail of an archive.
Bytes end_record(const std::string &comment = "") {
  Bytes out{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.push_back(static_cast<unsigned char>(comment.size()));
  out.push_back(static_cast<unsigned char>(comment.size() >> 8));
  out.insert(out.end(), comment.begin(), comment.end());
  return out;
}

Bytes joined(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SfxScrambling, MatchesHandWorkedValues) {
  // 'A' - 0x5A = 0xE7; 'B' - 0xE7 = 0x5B; 'C' - 0x5B = 0xE8.
  EXPECT_EQ(common::scramble_sfx_text("ABC"), std::string("\xE7\x5B\xE8", 3));
  // With key 1: 0x00 - 1 = 0xFF; 0x10 - 0xFF = 0x11.
  EXPECT_EQ(common::scramble_sfx_text(std::string("\x00\x10", 2), 1), std::string("\xFF\x11", 2));
  EXPECT_EQ(common::unscramble_sfx_text(std::string("\xE7\x5B\xE8", 3)), "ABC");
  EXPECT_EQ(common::scramble_sfx_text(""), "");
}

TEST(SfxScrambling, RoundTripsEveryByteWithEveryKey) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(255 - i);
  for (int key = 0; key < 256; ++key) {
    std::string scrambled = common::scramble_sfx_text(all, static_cast<uint8_t>(key));
    ASSERT_NE(scrambled, all);
    ASSERT_EQ(common::unscramble_sfx_text(scrambled, static_cast<uint8_t>(key)), all) << key;
  }
}

TEST(SfxBlock, NoOptionsIsTheSignatureAndLengthTwo) {
  EXPECT_EQ(common::encode_sfx_settings(SfxSettings{}), (Bytes{'T', 'V', 2, 0}));
}

TEST(SfxBlock, RestoreStructureAndNineCharacterDirectoryHaveLengthFourteen) {
  SfxSettings s;
  s.restore_structure = true;
  s.extract_to = "C:\\TOOLS1";
  Bytes expected{'T', 'V', 2, 3, 9};
  Bytes scrambled = bytes_of(common::scramble_sfx_text("C:\\TOOLS1"));
  expected.insert(expected.end(), scrambled.begin(), scrambled.end());
  expected.push_back(14);
  expected.push_back(0);
  EXPECT_EQ(common::encode_sfx_settings(s), expected);
}

TEST(SfxBlock, AllFieldsInTheirOrder) {
  SfxSettings s;
  s.restore_structure = true;
  s.extract_to = "out";
  s.auto_execute = "setup\t-q";
  s.password_prompt = true;
  Bytes block = common::encode_sfx_settings(s);
  Bytes expected{'T', 'V', 2, 3, 3};
  auto add = [&](const std::string &t) {
    Bytes b = bytes_of(common::scramble_sfx_text(t));
    expected.insert(expected.end(), b.begin(), b.end());
  };
  add("out");
  expected.insert(expected.end(), {4, 8});
  add("setup\t-q");
  expected.insert(expected.end(), {7, 19, 0});
  EXPECT_EQ(block, expected);
  auto back = common::decode_sfx_settings(block.data(), block.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(SfxBlock, DecodesWhatItEncodes) {
  std::vector<SfxSettings> cases(5);
  cases[1].extract_to = "";
  cases[2].auto_execute = std::string(255, '\xFF');
  cases[3].password_prompt = true;
  cases[4].restore_structure = true;
  cases[4].extract_to = "a\\b";
  for (const auto &s : cases) {
    Bytes block = common::encode_sfx_settings(s);
    auto back = common::decode_sfx_settings(block.data(), block.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
  }
}

TEST(SfxBlock, DamagedBlocksAreRefused) {
  SfxSettings s;
  s.extract_to = "dir";
  s.password_prompt = true;
  const Bytes good = common::encode_sfx_settings(s);
  std::vector<Bytes> bad;
  Bytes b = good;
  b[0] = 'X';  // signature
  bad.push_back(b);
  b = good;
  b[b.size() - 2] += 1;  // length field
  bad.push_back(b);
  b = good;
  b[3] = 200;  // text length beyond the block
  bad.push_back(b);
  b = good;
  b[2] = 9;  // unknown marker
  bad.push_back(b);
  bad.push_back(Bytes{'T', 'V', 7, 2, 4, 0});  // markers out of order
  bad.push_back(Bytes{'T', 'V', 3, 3, 0});  // text without its length byte
  bad.push_back(Bytes{'T', 'V'});
  bad.push_back(Bytes{});
  for (const auto &block : bad) EXPECT_FALSE(common::decode_sfx_settings(block.data(), block.size()));
}

TEST(SfxBlockSearch, FindsTheBlockRightBehindTheEndRecord) {
  SfxSettings s;
  s.auto_execute = "run\t";
  for (const std::string &comment : {std::string(), std::string("a comment"), std::string("PK\x05\x06", 4)}) {
    Bytes file = joined(joined(bytes_of("stub and entries"), end_record(comment)), common::encode_sfx_settings(s));
    auto found = common::find_sfx_settings(file.data(), file.size());
    ASSERT_TRUE(found) << comment;
    EXPECT_EQ(*found, s);
  }
}

TEST(SfxBlockSearch, NoBlockOrABlockNotBehindTheEndRecordGivesNothing) {
  Bytes block = common::encode_sfx_settings(SfxSettings{});
  // An archive updated without a new block ends with its end record.
  Bytes updated = joined(bytes_of("stub"), end_record());
  EXPECT_FALSE(common::find_sfx_settings(updated.data(), updated.size()));
  // A block with something between it and the end record.
  Bytes gap = joined(joined(end_record(), bytes_of("x")), block);
  EXPECT_FALSE(common::find_sfx_settings(gap.data(), gap.size()));
  // A block alone, and a tail too short for anything.
  EXPECT_FALSE(common::find_sfx_settings(block.data(), block.size()));
  Bytes one{2};
  EXPECT_FALSE(common::find_sfx_settings(one.data(), one.size()));
  // A length field claiming more than the tail holds.
  Bytes huge = joined(end_record(), Bytes{'T', 'V', 0xFF, 0xFF});
  EXPECT_FALSE(common::find_sfx_settings(huge.data(), huge.size()));
}

}  // namespace

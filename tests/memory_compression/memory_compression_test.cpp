// Compression into and out of memory: the 14-byte memory header written
// before and after the data, the capacity as the result, error 14 with "-"
// when the buffer is too small, a run selecting more than one file refused,
// the self-extractor options leaving an image alone, and round trips through
// Untorvik_FromMemory at every level, with and without a password.
#include <gtest/gtest.h>

#include "common/traditional_crypt.h"
#include "torvik_sandbox.h"
#include "untorvik32.h"

namespace {

using namespace torvik_test;

std::string text_of(std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) out += "line " + std::to_string(i % 50) + " of the memory text\n";
  out.resize(size);
  return out;
}

uint32_t crc_of(const std::string &s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(s.data()), static_cast<uInt>(s.size())));
}

class MemoryCompression : public TorvikSandbox {
 protected:
  // Compresses `input` from memory into a buffer of `capacity` bytes.
  std::string compress(const std::string &input, uint32_t capacity, int level, const char *password,
                       int32_t *result = nullptr) {
    std::string output(capacity, '\xEE');
    Torvik_FromMemory(input.data(), static_cast<uint32_t>(input.size()));
    Torvik_ToMemory(output.data(), capacity);
    Torvik_SetCompressionLevel(level);
    if (password) Torvik_Encrypt(password);
    int32_t n = Torvik();
    if (result) *result = n;
    if (Torvik_GetLastError() != 0 || n < 0) return output;
    return output.substr(0, static_cast<std::size_t>(n));
  }

  // Decompresses a memory image through the decompression library.
  std::string decompress(const std::string &image, std::size_t capacity, const char *password) {
    Untorvik_Initialise();
    std::string target(capacity + 1, '\0');
    Untorvik_FromMemory(image.data(), static_cast<uint32_t>(image.size()));
    Untorvik_ToMemory(target.data(), static_cast<uint32_t>(target.size()));
    if (password) Untorvik_Decrypt(password);
    int32_t n = Untorvik();
    return target.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
};

TEST_F(MemoryCompression, InMemoryOnAThousandBytesOfTextGivesHeaderAndDeflatedData) {
  std::string input = text_of(1000);
  std::string output(2000, '\xEE');
  int32_t n = Torvik_InMemory(input.data(), 1000, output.data(), 2000);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  ASSERT_GT(n, 14);
  std::string image = output.substr(0, static_cast<std::size_t>(n));
  // The header's bytes, against values computed here with zlib.
  EXPECT_EQ(static_cast<uint8_t>(image[0]), 8);  // bit 3, no level bits
  EXPECT_EQ(static_cast<uint8_t>(image[1]), 8);  // deflated
  EXPECT_EQ(le32(image, 2), crc_of(input));
  EXPECT_EQ(le32(image, 6), static_cast<uint32_t>(n - 14));
  EXPECT_EQ(le32(image, 10), 1000u);
  std::string inflated;
  ASSERT_TRUE(inflate_raw(image.substr(14), inflated, 1000));
  EXPECT_EQ(inflated, input);
  // Nothing is written past the image.
  EXPECT_EQ(output[static_cast<std::size_t>(n)], '\xEE');
}

TEST_F(MemoryCompression, InMemoryUsesTheDefaultsWhateverWasSetBefore) {
  std::string input = text_of(3000);
  Torvik_Encrypt("pw");
  Torvik_SetCompressionLevel(0);
  std::string output(4000, '\0');
  int32_t n = Torvik_InMemory(input.data(), 3000, output.data(), 4000);
  ASSERT_GT(n, 14);
  EXPECT_EQ(output[0], 8);  // not encrypted
  EXPECT_EQ(output[1], 8);  // level 2 deflates
  EXPECT_LT(n, 3000);
}

TEST_F(MemoryCompression, InMemoryWithoutABufferRunsNothing) {
  std::string input = "x";
  char output[32];
  EXPECT_EQ(Torvik_InMemory(input.data(), 0, output, sizeof output), 0);
  EXPECT_EQ(Torvik_InMemory(input.data(), 1, nullptr, sizeof output), 0);
  EXPECT_EQ(Torvik_InMemory(input.data(), 1, output, 0), 0);
  EXPECT_TRUE(texts_of(22).empty());
}

TEST_F(MemoryCompression, BuildSfxLeavesTheMemoryImageAsItIs) {
  // A memory image has no room for a program before it and no end record to
  // put a settings block behind: the self-extractor options change nothing.
  std::string input = text_of(5000);
  std::string plain = compress(input, 6000, 2, nullptr);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  ASSERT_GT(plain.size(), 14u);
  Torvik_BuildSFX(1);
  Torvik_SFXRestoreStructure(1);
  Torvik_SFXExtractTo("C:\\TOOLS1");
  std::string built = compress(input, 6000, 2, nullptr);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(built, plain);
}

struct RoundTrip {
  int level;
  const char *password;
};

class MemoryRoundTrip : public MemoryCompression, public testing::WithParamInterface<RoundTrip> {};

TEST_P(MemoryRoundTrip, ImageDecompressesToTheInput) {
  const RoundTrip &p = GetParam();
  for (std::size_t size : {std::size_t{1}, std::size_t{5000}, std::size_t{100000}}) {
    SCOPED_TRACE(size);
    std::string input = text_of(size);
    int32_t n = 0;
    std::string image = compress(input, static_cast<uint32_t>(size + 1000), p.level, p.password, &n);
    ASSERT_EQ(Torvik_GetLastError(), 0);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(n));
    bool encrypted = p.password != nullptr;
    EXPECT_EQ(static_cast<uint8_t>(image[0]), encrypted ? 9 : 8);
    EXPECT_EQ(le32(image, 2), crc_of(input));
    EXPECT_EQ(le32(image, 6), image.size() - 14);
    EXPECT_EQ(le32(image, 10), size);
    if (p.level == 0) {
      EXPECT_EQ(image[1], 0);
      EXPECT_EQ(image.size(), 14 + size + (encrypted ? 12 : 0));
    }
    if (encrypted) {
      // The check bytes of memory output: 0xA9 and 0x00.
      std::string header = image.substr(14, 12);
      common::TraditionalCrypt crypt;
      crypt.crypt_init(p.password);
      crypt.decrypt_buffer(reinterpret_cast<uint8_t *>(header.data()), header.size());
      EXPECT_EQ(static_cast<uint8_t>(header[10]), 0xA9);
      EXPECT_EQ(static_cast<uint8_t>(header[11]), 0x00);
    }
    EXPECT_EQ(decompress(image, size, p.password), input);
    EXPECT_EQ(Untorvik_GetLastWarning(), 0);
    if (encrypted) {
      decompress(image, size, nullptr);
      EXPECT_EQ(Untorvik_GetLastWarning(), 12);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndPasswords, MemoryRoundTrip,
                         testing::Values(RoundTrip{0, nullptr}, RoundTrip{1, nullptr}, RoundTrip{2, nullptr},
                                         RoundTrip{3, nullptr}, RoundTrip{0, "pw"}, RoundTrip{1, "pw"},
                                         RoundTrip{2, "p\xE4sswort"}, RoundTrip{3, "pw"}));

TEST_F(MemoryCompression, TooSmallOutputIsErrorFourteenNamedDash) {
  std::string input = text_of(5000);
  for (uint32_t capacity : {1u, 13u, 14u, 200u}) {
    SCOPED_TRACE(capacity);
    messages().clear();
    int32_t n = 0;
    compress(input, capacity, 0, nullptr, &n);
    EXPECT_EQ(Torvik_GetLastError(), 14);
    EXPECT_EQ(n, static_cast<int32_t>(capacity));
    auto errors = texts_of(22);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(fields(errors[0])[1], "-");
  }
}

TEST_F(MemoryCompression, SelectingMoreThanOneFileIsRefusedBeforeWritingAnything) {
  // A second entry would be written over the first one's header and leave
  // mixed data that looks valid.
  make_file("a.txt", "first");
  make_file("b.txt", "second");
  std::string output(1000, '\xEE');
  Torvik_ToMemory(output.data(), 1000);
  Torvik_Include((lib(work()) + "\\*.txt").c_str());
  int32_t n = Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 16);
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(output, std::string(1000, '\xEE'));
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(MemoryCompression, OneSelectedFileGoesToMemory) {
  std::string content = text_of(20000);
  make_file("only.txt", content);
  std::string output(30000, '\0');
  Torvik_ToMemory(output.data(), 30000);
  Torvik_Include(lib(work() / "only.txt").c_str());
  Torvik_Encrypt("pw");
  int32_t n = Torvik();
  ASSERT_EQ(Torvik_GetLastError(), 0);
  ASSERT_GT(n, 14);
  EXPECT_EQ(decompress(output.substr(0, static_cast<std::size_t>(n)), content.size(), "pw"), content);
  EXPECT_TRUE(temp_folder_empty());
  EXPECT_FALSE(fs::exists(work() / "-"));
}

TEST_F(MemoryCompression, ArchiveNameAfterToMemorySwitchesBackToAFile) {
  std::string input = text_of(3000);
  char output[16];
  Torvik_ToMemory(output, sizeof output);
  Torvik_ArchiveName(lib(work() / "back.zip").c_str());
  Torvik_FromMemory(input.data(), 3000);
  EXPECT_EQ(Torvik(), 1);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  ReadArchive a = read_zip(read_host(work() / "back.zip"));
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].name, "-");
  EXPECT_EQ(a.entries[0].data, input);
}

TEST_F(MemoryCompression, MemoryInputAddedToAnArchiveKeepsItsOtherEntries) {
  // Writing the buffer as a new archive over an existing one would lose
  // every entry the archive held.
  make_file("kept.txt", "kept entry");
  Torvik_ArchiveName(lib(work() / "mixed.zip").c_str());
  Torvik_Include(lib(work() / "kept.txt").c_str());
  ASSERT_EQ(Torvik(), 1);
  for (const std::string input : {"first buffer", "second buffer"}) {
    Torvik_ArchiveName(lib(work() / "mixed.zip").c_str());
    Torvik_FromMemory(input.data(), static_cast<uint32_t>(input.size()));
    Torvik_Overwrite(11);
    EXPECT_EQ(Torvik(), 1);
    EXPECT_EQ(Torvik_GetLastError(), 0);
    ReadArchive a = read_zip(read_host(work() / "mixed.zip"));
    ASSERT_TRUE(a.ok) << a.error;
    auto files = contents(a);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["-"], input);
    EXPECT_EQ(std::prev(files.end())->second, "kept entry");
  }
}

}  // namespace

// Encrypted entries as the compression library writes them: flag bits 0 and
// 3, the final local header and a data descriptor, sizes counting the
// 12-byte header, check bytes from the DOS time, data that decrypts and
// inflates to the file, and header bytes that no two headers share.
#include <gtest/gtest.h>

#include <set>

#include "common/traditional_crypt.h"
#include "entry_pipeline.h"
#include "run_errors.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// One encrypted entry taken apart: its central fields, the decrypted 12-byte
// header and the decrypted (and inflated) data.
struct OpenedEntry {
  // Fields without a prefix come from the central record; those prefixed local_ come from the
  // local header.
  std::string name;
  uint16_t flags = 0, local_flags = 0, method = 0, version_needed = 0;
  uint32_t time = 0, crc = 0, compressed = 0, uncompressed = 0;
  uint32_t local_crc = 0, local_compressed = 0, local_uncompressed = 0;
  bool descriptor_matches = false;
  std::string header;  // decrypted
  std::string data;    // decrypted and inflated
};

// Finds the last end record and takes the entry count from offset 10 and the central directory
// start from offset 16. For each central record it reads the fixed fields, follows the offset at
// +42 to the local header and skips its name and extra lengths to reach the data. It then checks
// for a descriptor right after the compressed bytes and decrypts and inflates as needed. An
// archive with no end record gives an empty vector.
std::vector<OpenedEntry> open_archive(const std::string &bytes, const std::string &password) {
  std::vector<OpenedEntry> out;
  std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return out;
  std::size_t p = le32(bytes, end + 16);
  for (uint16_t i = 0; i < le16(bytes, end + 10); ++i) {
    OpenedEntry e;
    e.version_needed = le16(bytes, p + 6);
    e.flags = le16(bytes, p + 8);
    e.method = le16(bytes, p + 10);
    e.time = le32(bytes, p + 12);
    e.crc = le32(bytes, p + 16);
    e.compressed = le32(bytes, p + 20);
    e.uncompressed = le32(bytes, p + 24);
    uint16_t n = le16(bytes, p + 28);
    e.name = bytes.substr(p + 46, n);
    std::size_t local = le32(bytes, p + 42);
    // Moves to the next central record: 46 fixed bytes plus the name, extra and comment lengths
    // found at +28, +30 and +32.
    p += 46 + n + le16(bytes, p + 30) + le16(bytes, p + 32);
    e.local_flags = le16(bytes, local + 6);
    e.local_crc = le32(bytes, local + 14);
    e.local_compressed = le32(bytes, local + 18);
    e.local_uncompressed = le32(bytes, local + 22);
    std::size_t data = local + 30 + le16(bytes, local + 26) + le16(bytes, local + 28);
    std::string raw = bytes.substr(data, e.compressed);
    std::size_t d = data + e.compressed;
    // The bounds are checked first. The descriptor must then carry its signature and repeat the
    // central CRC and both sizes.
    e.descriptor_matches = d + 16 <= bytes.size() && le32(bytes, d) == 0x08074B50 && le32(bytes, d + 4) == e.crc &&
                           le32(bytes, d + 8) == e.compressed && le32(bytes, d + 12) == e.uncompressed;
    // Bit 0 marks encryption. The whole compressed span is decrypted; its first 12 bytes are the
    // encryption header and the rest is the entry data.
    if (e.flags & 1) {
      common::TraditionalCrypt crypt;
      crypt.crypt_init(password);
      crypt.decrypt_buffer(reinterpret_cast<uint8_t *>(raw.data()), raw.size());
      e.header = raw.substr(0, 12);
      raw.erase(0, 12);
    }
    // Method 8 is inflated to the central uncompressed size; every other method is taken as
    // stored.
    if (e.method == 8) {
      inflate_raw(raw, e.data, e.uncompressed);
    } else {
      e.data = raw;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// zlib's CRC-32 started from 0, the same value the archive stores for the file.
uint32_t crc_of(const std::string &s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(s.data()), static_cast<uInt>(s.size())));
}

class EncryptedRun : public TorvikSandbox {
 protected:
  fs::path archive_host() const { return work() / "enc.zip"; }

  // Torvik_Encrypt is only called when a password is given, so nullptr adds entries without one.
  int32_t add(const std::string &include, int level, const char *password) {
    Torvik_ArchiveName(lib(archive_host()).c_str());
    Torvik_Include(include.c_str());
    Torvik_SetCompressionLevel(level);
    if (password) Torvik_Encrypt(password);
    return Torvik();
  }
};

class EncryptedLevel : public EncryptedRun, public testing::WithParamInterface<int> {};

// At each level, three files are added: a short text, an empty file and 200,000 bytes drawn from a
// 16-character alphabet.
TEST_P(EncryptedLevel, EntriesDecryptToTheFilesWithFinalHeadersAndDescriptors) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>("0123456789abcdef"[(i * 7 + i / 13) % 16]);
  std::map<std::string, std::string> files = {{"a.txt", "hello hello hello hello"}, {"empty.txt", ""},
                                              {"big.bin", big}};
  for (auto &[name, content] : files) make_file(name, content);
  ASSERT_EQ(add("*.*", GetParam(), "pw"), 3);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  auto entries = open_archive(read_host(archive_host()), "pw");
  ASSERT_EQ(entries.size(), 3u);
  for (const auto &e : entries) {
    SCOPED_TRACE(e.name);
    // rfind returns npos when there is no '/', and npos + 1 wraps to 0, so base is then the whole
    // name.
    std::string base = e.name.substr(e.name.rfind('/') + 1);
    // flags & 9 == 9 means both bit 0 (encrypted) and bit 3 (data descriptor) are set.
    EXPECT_EQ(e.flags & 9, 9);
    EXPECT_EQ(e.local_flags, e.flags);
    // The local header holds the final values, and a descriptor repeats them.
    EXPECT_EQ(e.local_crc, e.crc);
    EXPECT_EQ(e.local_compressed, e.compressed);
    EXPECT_EQ(e.local_uncompressed, e.uncompressed);
    EXPECT_TRUE(e.descriptor_matches);
    // Version 20 is needed for deflated entries and 10 for stored ones.
    EXPECT_EQ(e.version_needed, e.method == 8 ? 20 : 10);
    // Check bytes: the low and the high byte of the DOS time.
    ASSERT_EQ(e.header.size(), 12u);
    EXPECT_EQ(static_cast<uint8_t>(e.header[10]), e.time & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(e.header[11]), (e.time >> 8) & 0xFF);
    EXPECT_EQ(e.data, files[base]);
    EXPECT_EQ(e.crc, crc_of(files[base]));
    // A stored entry's compressed size counts the 12-byte header. "hello hello hello hello" is 23
    // bytes, so it reports 35.
    if (GetParam() == 0 || base == "empty.txt") {
      EXPECT_EQ(e.method, 0);
      EXPECT_EQ(e.compressed, files[base].size() + 12);
    }
  }
  // EntryDone reports the compressed size with the header.
  int reported = 0;
  // In each message with id 13, field 1 holds the entry name and field 3 the compressed size. The
  // empty file must report 0 + 12, exactly once.
  for (const auto &text : texts_of(13)) {
    auto f = fields(text);
    if (f[1].find("empty.txt") != std::string::npos) {
      EXPECT_EQ(f[3], "12");
      ++reported;
    }
  }
  EXPECT_EQ(reported, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EncryptedLevel, testing::Values(0, 1, 2, 3));

TEST_F(EncryptedRun, NonAsciiPasswordIsUsedByteForByte) {
  make_file("x.txt", "non-ASCII password");
  // The password contains bytes above 0x7F. Opening the archive with the same std::string bytes
  // must give back the content.
  const std::string password = "\xC3\xA4pf\xE9l\xFF";
  ASSERT_EQ(add("x.txt", 2, password.c_str()), 1);
  auto entries = open_archive(read_host(archive_host()), password);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].data, "non-ASCII password");
}

// Encrypt("") returns 0 and clears the earlier "pw". The entry is stored with bits 0 and 3 clear,
// and its size of 5 has no header added.
TEST_F(EncryptedRun, EmptyPasswordLeavesEntriesUnencrypted) {
  make_file("x.txt", "plain");
  Torvik_Encrypt("pw");
  EXPECT_EQ(Torvik_Encrypt(""), 0);
  ASSERT_EQ(add("x.txt", 0, nullptr), 1);
  ReadArchive a = read_zip(read_host(archive_host()));
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.entries[0].flags & 9, 0);
  EXPECT_EQ(a.entries[0].compressed, 5u);
  EXPECT_EQ(a.entries[0].data, "plain");
}

TEST_F(EncryptedRun, HeaderRandomBytesDifferBetweenEntriesAndRunsInTheSameSecond) {
  // A clock-seeded generator gives two runs of the same second the same
  // header bytes, which hands an attacker known plain text.
  make_file("a.txt", "one");
  make_file("b.txt", "two");
  std::set<std::string> randoms;
  // The archive is removed before each run so the second run writes new entries. Two runs of two
  // entries give four headers whose first 10 bytes, the part not taken from the time, must all be
  // different.
  for (int run = 0; run < 2; ++run) {
    fs::remove(archive_host());
    ASSERT_EQ(add("*.txt", 2, "pw"), 2);
    for (const auto &e : open_archive(read_host(archive_host()), "pw")) randoms.insert(e.header.substr(0, 10));
  }
  EXPECT_EQ(randoms.size(), 4u);
}

// The second add has no password and updates the same archive. The first entry keeps its
// encryption flag and descriptor, while the new entry is written unencrypted.
TEST_F(EncryptedRun, EncryptedEntriesAreKeptWhenAnArchiveIsUpdatedWithoutPassword) {
  make_file("secret.txt", "kept encrypted");
  ASSERT_EQ(add("secret.txt", 2, "pw"), 1);
  make_file("open.txt", "added in the clear");
  ASSERT_EQ(add("open.txt", 2, nullptr), 1);
  auto entries = open_archive(read_host(archive_host()), "pw");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].flags & 1, 1);
  EXPECT_EQ(entries[0].data, "kept encrypted");
  EXPECT_TRUE(entries[0].descriptor_matches);
  EXPECT_EQ(entries[1].flags & 1, 0);
  EXPECT_EQ(entries[1].data, "added in the clear");
}

// A delete asked for together with a password must fail with error 16 and leave the archive's
// bytes unchanged.
TEST_F(EncryptedRun, DeleteWithAPasswordIsErrorSixteen) {
  make_file("a.txt", "a");
  ASSERT_EQ(add("a.txt", 2, nullptr), 1);
  std::string before = read_host(archive_host());
  Torvik_ArchiveName(lib(archive_host()).c_str());
  Torvik_Include("a.txt");
  Torvik_Delete(1);
  Torvik_Encrypt("pw");
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 16);
  EXPECT_EQ(read_host(archive_host()), before);
}

// With output that cannot seek, the local header is never rewritten and keeps its provisional
// values. Flags are 9, and the CRC field holds the check value: time 0x5A8C4A21 has low half
// 0x4A21, stored in the high half as 0x4A210000. The compressed field holds 12, the header alone.
TEST_F(EncryptedRun, OutputThatCannotSeekKeepsTheProvisionalHeaderWithTheCheckValue) {
  std::string content(20000, 'q');
  auto source = make_file("f.txt", content);
  platform::File file;
  ASSERT_TRUE(platform::succeeded(file.open(lib(work() / "o.bin"), platform::OpenMode::create_read_write)));
  torvik32::ArchiveOutput output;
  output.attach(&file);
  output.set_seekable(false);
  std::string archive = "C:\\o.zip";
  common::CallbackSlots slots;
  bool abort = false;
  int16_t e = 0, w = 0;
  common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive, &e, &w,
                                &torvik32::is_fatal_error});
  torvik32::RunProgress progress;
  torvik32::DeflateEncoder encoder;
  torvik32::EntryPipeline pipeline({archive, 2, std::nullopt, 1, 0}, output, sender, progress, encoder,
                                   torvik32::EntryDataOptions{"pw", nullptr, 0});
  torvik32::ArchiveEntry entry;
  entry.internal_name = "f.txt";
  entry.external_name = lib(source);
  entry.file_size = static_cast<uint32_t>(content.size());
  entry.dos_date_time = 0x5A8C4A21;
  ASSERT_EQ(pipeline.compress_entry(entry), 0);
  // The output is flushed before the file is closed, so buffered bytes reach the file before it is
  // read back.
  ASSERT_TRUE(output.flush());
  file.close();
  std::string bytes = read_host(work() / "o.bin");
  EXPECT_EQ(le16(bytes, 6), 9);
  EXPECT_EQ(le32(bytes, 14), 0x4A210000u);  // the check value: the time in the high half
  EXPECT_EQ(le32(bytes, 18), 12u);          // deflated: 0 plus the header
  // The data starts at 35: a 30-byte header plus the five-byte name "f.txt", with no extra field.
  // The 16-byte descriptor follows the compressed bytes and ends the file.
  std::size_t descriptor = 35 + entry.compressed_size;
  ASSERT_EQ(bytes.size(), descriptor + 16);
  EXPECT_EQ(le32(bytes, descriptor), 0x08074B50u);
  EXPECT_EQ(le32(bytes, descriptor + 4), crc_of(content));
  EXPECT_EQ(le32(bytes, descriptor + 8), entry.compressed_size);
  std::string data = bytes.substr(35, entry.compressed_size);
  common::TraditionalCrypt crypt;
  crypt.crypt_init("pw");
  crypt.decrypt_buffer(reinterpret_cast<uint8_t *>(data.data()), data.size());
  // After decryption, header byte 11 is 0x4A, the high byte of the time's low half 0x4A21.
  EXPECT_EQ(static_cast<uint8_t>(data[11]), 0x4A);
  std::string inflated;
  ASSERT_TRUE(inflate_raw(data.substr(12), inflated, content.size()));
  EXPECT_EQ(inflated, content);
}

}  // namespace

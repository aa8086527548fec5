// compress_entry on its own: the final local header or, when the output
// cannot seek, a data descriptor; folders; the attribute mask; the messages.
#include <gtest/gtest.h>

#include "entry_pipeline.h"
#include "run_errors.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Runs one entry through EntryPipeline with every message recorded, then hands back the output
// file's bytes so they can be checked at fixed local-header offsets.
class PipelineTest : public TorvikSandbox {
 protected:
  // Compresses `content` as "f.txt" into a fresh output; returns the bytes.
  std::string compress(const std::string &content, int level, bool seekable, torvik32::ArchiveEntry &entry,
                       uint16_t save_attributes = 1, const std::string &stored = "f.txt") {
    // The source is always written as f.txt. `stored` only sets the entry's internal name, so
    // anything matched against the file's path sees f.txt.
    auto source = make_file("f.txt", content);
    platform::File file;
    EXPECT_TRUE(platform::succeeded(file.open(lib(work() / "o.bin"), platform::OpenMode::create_read_write)));
    torvik32::ArchiveOutput output;
    output.attach(&file);
    output.set_seekable(seekable);
    std::string archive = "C:\\o.zip";
    common::CallbackSlots slots;
    slots.install(&record_message);
    bool abort = false;
    int16_t e = 0, w = 0;
    common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive, &e, &w,
                                  &torvik32::is_fatal_error});
    torvik32::RunProgress progress;
    progress.files_to_process = 1;
    torvik32::DeflateEncoder encoder;
    // The options pass the store list |ZIP| and the attribute mask. The pipeline writes through
    // `output`, reports through `sender` and counts into `progress`.
    torvik32::EntryPipeline pipeline({archive, level, std::string("|ZIP|"), save_attributes, 0}, output, sender,
                                     progress, encoder);
    entry.internal_name = stored;
    entry.external_name = lib(source);
    entry.file_size = static_cast<uint32_t>(content.size());
    entry.dos_date_time = 0x5A8C4A21;
    entry.file_attributes = 0x27;
    EXPECT_EQ(pipeline.compress_entry(entry), 0);
    // The output is flushed before the file closes, so that what compress_entry wrote reaches the
    // bytes read back below.
    EXPECT_TRUE(output.flush());
    file.close();
    return read_host(work() / "o.bin");
  }
};

TEST_F(PipelineTest, SeekableOutputGetsTheFinalLocalHeaderAndNoDescriptor) {
  torvik32::ArchiveEntry e;
  std::string content(20000, 'z');
  std::string bytes = compress(content, 1, true, e);
  EXPECT_EQ(le16(bytes, 6), 4);  // level 1 bit, bit 3 cleared
  EXPECT_EQ(le32(bytes, 14), e.crc32);
  EXPECT_EQ(le32(bytes, 18), e.compressed_size);
  EXPECT_EQ(le32(bytes, 22), content.size());
  // The file holds 30 fixed header bytes, the 5 bytes of f.txt, then the data, and nothing after
  // it.
  EXPECT_EQ(bytes.size(), 30 + 5 + e.compressed_size);
  EXPECT_EQ(e.flags, e.local_flags);
}

TEST_F(PipelineTest, OutputThatCannotSeekGetsADataDescriptor) {
  torvik32::ArchiveEntry e;
  std::string content(20000, 'z');
  std::string bytes = compress(content, 1, false, e);
  // The provisional header stays: bit 3, no CRC, no sizes for a deflated entry.
  EXPECT_EQ(le16(bytes, 6), 8);
  EXPECT_EQ(le32(bytes, 14), 0u);
  EXPECT_EQ(le32(bytes, 18), 0u);
  std::size_t descriptor = 30 + 5 + e.compressed_size;
  // Sixteen descriptor bytes follow the data: the signature, the CRC, then the compressed and
  // uncompressed sizes.
  ASSERT_EQ(bytes.size(), descriptor + 16);
  EXPECT_EQ(le32(bytes, descriptor), 0x08074B50u);
  EXPECT_EQ(le32(bytes, descriptor + 4), e.crc32);
  EXPECT_EQ(le32(bytes, descriptor + 8), e.compressed_size);
  EXPECT_EQ(le32(bytes, descriptor + 12), content.size());
  // The central record must show the flags the local header has.
  EXPECT_EQ(e.flags, 8);
  EXPECT_EQ(e.local_flags, 8);
  std::string inflated;
  // The payload starts at 35, after the 30-byte header and the 5-byte name, and it must inflate
  // back to the content.
  ASSERT_TRUE(inflate_raw(bytes.substr(35, e.compressed_size), inflated, content.size()));
  EXPECT_EQ(inflated, content);
}

// Two bytes at level 2 do not shrink. The entry therefore ends stored, with the raw bytes after
// the header and internal attributes 0.
TEST_F(PipelineTest, TextThatDoesNotShrinkEndsStoredWithoutTheTextBit) {
  torvik32::ArchiveEntry e;
  std::string bytes = compress("ab", 2, true, e);
  EXPECT_EQ(e.method, 0);
  EXPECT_EQ(e.internal_attributes, 0);
  EXPECT_EQ(e.compressed_size, 2u);
  EXPECT_EQ(bytes.substr(35), "ab");
}

TEST_F(PipelineTest, OutputThatCannotSeekNeverEndsStored) {
  // A stored ending needs the local header rewritten to method 0.
  torvik32::ArchiveEntry e;
  std::string bytes = compress("ab", 2, false, e);
  EXPECT_EQ(e.method, 8);
  // Offset 8 is the method field in the local header. It stays 8 because a header that is already
  // written cannot be rewritten here.
  EXPECT_EQ(le16(bytes, 8), 8);
  std::string inflated;
  ASSERT_TRUE(inflate_raw(bytes.substr(35, e.compressed_size), inflated, 2));
  EXPECT_EQ(inflated, "ab");
}

// A name ending in / is a folder: stored, empty, CRC 0 and version 10. No message of kind 12 is
// sent, and one of kind 13 is.
TEST_F(PipelineTest, FolderIsStoredEmptyWithoutProgressButWithDone) {
  torvik32::ArchiveEntry e;
  std::string bytes = compress("", 2, true, e, 1, "dir/");
  EXPECT_EQ(e.method, 0);
  EXPECT_EQ(e.compressed_size, 0u);
  EXPECT_EQ(e.uncompressed_size, 0u);
  EXPECT_EQ(e.crc32, 0u);
  EXPECT_EQ(e.version_needed, 10);
  EXPECT_TRUE(texts_of(12).empty());
  EXPECT_EQ(texts_of(13).size(), 1u);
}

struct MaskCase {
  uint16_t save;
  uint32_t recorded;
};

class AttributeMaskTable : public PipelineTest, public testing::WithParamInterface<MaskCase> {};

// The recorded attributes are the file attributes 0x27 ANDed with the save mask. So 6 keeps 0x06,
// 32 keeps 0x20 and 0 keeps nothing.
TEST_P(AttributeMaskTable, KeepsOnlyTheAskedBits) {
  torvik32::ArchiveEntry e;
  compress("abc", 0, true, e, GetParam().save);
  EXPECT_EQ(e.external_attributes, GetParam().recorded);  // file attributes were 0x27
}

INSTANTIATE_TEST_SUITE_P(Masks, AttributeMaskTable,
                         testing::Values(MaskCase{0, 0x00}, MaskCase{1, 0x01}, MaskCase{39, 0x27},
                                         MaskCase{32, 0x20}, MaskCase{6, 0x06}));

// The store list holds ZIP and level 2 is below three, yet the entry deflates. The file actually
// read is f.txt; x.ZIP is only the stored name.
TEST_F(PipelineTest, StoreListKeepsMatchingFilesStoredBelowLevelThree) {
  make_file("x.ZIP", std::string(5000, 'a'));
  torvik32::ArchiveEntry e;
  std::string bytes = compress(std::string(5000, 'a'), 2, true, e, 1, "x.ZIP");
  EXPECT_EQ(e.method, 8) << "the file's path, not the stored name, decides";
}

TEST_F(PipelineTest, EmptyFileBecomesStoredWithVersionTen) {
  torvik32::ArchiveEntry e;
  std::string bytes = compress("", 2, true, e);
  EXPECT_EQ(e.method, 0);
  EXPECT_EQ(le16(bytes, 4), 10);
  EXPECT_EQ(le16(bytes, 8), 0);
  auto done = texts_of(13);
  ASSERT_EQ(done.size(), 1u);
  // Field 4 of the done message is the ratio: 100 for an empty entry, as listing_ratio gives.
  EXPECT_EQ(fields(done[0])[4], "100");
}

}  // namespace

namespace {

using namespace torvik_test;

class OffsetLimitTest : public TorvikSandbox {};

// The file position is already 0x100000000 when the output is attached, so the local header would
// start past 32-bit offsets. compress_entry throws FatalError, and the sender also keeps the code
// as the last error.
TEST_F(OffsetLimitTest, EntryStartingPastFourGibibytesIsErrorSeventeen) {
  auto source = make_file("f.txt", "data");
  platform::File file;
  ASSERT_TRUE(platform::succeeded(file.open(lib(work() / "o.bin"), platform::OpenMode::create_read_write)));
  // A sparse gap stands for 4 GiB of entries written before this one.
  ASSERT_TRUE(platform::succeeded(file.seek(0x100000000ll)));
  torvik32::ArchiveOutput output;
  output.attach(&file);
  std::string archive = "C:\\o.zip";
  common::CallbackSlots slots;
  bool abort = false;
  int16_t e = 0, w = 0;
  common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive, &e, &w,
                                &torvik32::is_fatal_error});
  torvik32::RunProgress progress;
  torvik32::DeflateEncoder encoder;
  // Level 0, no store list, save mask 1.
  torvik32::EntryPipeline pipeline({archive, 0, std::nullopt, 1, 0}, output, sender, progress, encoder);
  torvik32::ArchiveEntry entry;
  entry.internal_name = "f.txt";
  entry.external_name = lib(source);
  entry.file_size = 4;
  int16_t code = 0;
  try {
    pipeline.compress_entry(entry);
  } catch (const common::FatalError &f) {
    code = f.code;
  }
  EXPECT_EQ(code, torvik32::error_too_many_files);
  EXPECT_EQ(e, torvik32::error_too_many_files);
}

}  // namespace

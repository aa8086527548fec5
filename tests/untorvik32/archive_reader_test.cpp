// The archive reader seen through whole runs: the backward end record search
// with stubs, comments and trailing junk, the comment cut, long names, and the
// errors for files that are not archives.
#include "archive_reader.h"

#include <gtest/gtest.h>

#include "run_fixture.h"

namespace untorvik_test {
namespace {

// Two entries with the default method: an 11-byte one and a 5000-byte one. Many tests below use
// them and expect both to be counted.
std::vector<TestEntry> two_entries() {
  return {{.name = "one.txt", .data = "first entry"}, {.name = "two.txt", .data = std::string(5000, 'x')}};
}

class ArchiveReaderRun : public RunTest {};

// The 1000 stub bytes come before an archive whose offsets still count from its own start. Testing
// both entries with no error or warning shows the reader adds the stub length back.
TEST_F(ArchiveReaderRun, ReadsAnArchiveWithAStubPrependedAfterItWasMade) {
  std::string archive = put_archive(std::string(1000, 'S') + build_zip(two_entries()));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(recorder.texts(common::EntryTested).size(), 2u);
}

TEST_F(ArchiveReaderRun, ReadsAStubbedArchiveWhoseOffsetsIncludeTheStub) {
  // Offsets already shifted: the correction must fall back to 0.
  std::string zip = build_zip(two_entries());
  std::string stub(300, 'S');
  // Takes the archive by value and returns a copy. It adds the stub length to the end record's
  // central directory offset and to every central header's local header offset, so the offsets
  // count from the start of the final file.
  auto shift = [&](std::string bytes) {
    // Rebuild with every offset moved by the stub length.
    std::size_t end = bytes.rfind("PK\x05\x06");
    // The original central directory offset is read before it is changed, so the walk below starts
    // at the true first central header. Two bytes hold it because this archive is far smaller than
    // 65536 bytes.
    uint32_t cd = static_cast<uint8_t>(bytes[end + 16]) | static_cast<uint8_t>(bytes[end + 17]) << 8;
    // Reads a little-endian 32-bit value at `at`, adds `n` modulo 2^32 and writes the four bytes
    // back in the same order.
    auto add = [&](std::size_t at, uint32_t n) {
      uint32_t v = static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                   static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
      v += n;
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    add(end + 16, static_cast<uint32_t>(stub.size()));
    // Each central header's local header offset sits 42 bytes after its signature. The loop ends
    // when find returns npos, which is never below `end`, or when the next match is the end record
    // itself.
    for (std::size_t p = cd; p < end; p = bytes.find("PK\x01\x02", p + 4)) {
      add(p + 42, static_cast<uint32_t>(stub.size()));
    }
    return bytes;
  };
  // After shifting, the offsets already match positions in the stubbed file, so the correction the
  // reader derives must be 0 for both entries to be found.
  std::string archive = put_archive(stub + shift(zip));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
}

// This is the same rule the SignatureSearch test checks: the earliest match in a chunk is kept.
// The real end record lies before the comment, so it wins over the copy inside the comment, and
// the whole comment text is still reported.
TEST_F(ArchiveReaderRun, FindsTheRealEndRecordWhenTheCommentHoldsASignature) {
  std::string comment = "note PK\x05\x06 inside the comment";
  std::string archive = put_archive(build_zip(two_entries(), comment));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  auto comments = recorder.texts(common::ArchiveComment);
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_NE(comments[0].find("inside the comment"), std::string::npos);
}

// The 3000 junk bytes come after the comment, so the end record is no longer at the file's tail.
// Both entries must still test cleanly.
TEST_F(ArchiveReaderRun, UsesTheLastSignatureWhenJunkFollowsTheArchive) {
  std::string archive = put_archive(build_zip(two_entries(), "c") + std::string(3000, 'J'));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
}

// The end record begins 40022 bytes before the end of the file. That is past two 16384-byte chunks
// (32768 bytes), so the search must continue into a third chunk.
TEST_F(ArchiveReaderRun, FindsTheEndRecordBehindALongCommentAcrossSearchChunks) {
  std::string comment(40000, 'c');
  std::string archive = put_archive(build_zip(two_entries(), comment));
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
}

// The comment message has the form path|length|text. The 2000-byte comment is reported with length
// 1024 and its first 1024 bytes.
TEST_F(ArchiveReaderRun, ReportsTheFirst1024BytesOfALongComment) {
  std::string comment;
  for (int i = 0; i < 2000; ++i) comment += static_cast<char>('a' + i % 26);
  std::string archive = put_archive(build_zip(two_entries(), comment));
  list(archive);
  auto comments = recorder.texts(common::ArchiveComment);
  ASSERT_EQ(comments.size(), 1u);
  // The reported path has every '/' turned into '\\', so the expected prefix is built the same
  // way.
  std::string expected_head = archive;
  std::replace(expected_head.begin(), expected_head.end(), '/', '\\');
  EXPECT_EQ(comments[0], expected_head + "|1024|" + comment.substr(0, 1024));
}

// The 1500-character name is cut to 1023 characters, leaving 477 bytes unread. The six-byte extra
// field that follows must still be read from its real place.
TEST_F(ArchiveReaderRun, CutsNamesLongerThan1023CharactersAndReadsOn) {
  std::string long_name(1500, 'n');
  std::string archive = put_archive(build_zip({{.name = long_name, .data = "abc", .extra = std::string("\x01\x00\x02\x00zz", 6)},
                                               {.name = "after.txt", .data = "def"}}));
  EXPECT_EQ(list(archive), 2);
  auto listed = recorder.texts(common::EntryListed);
  ASSERT_EQ(listed.size(), 2u);
  auto f = fields(listed[0]);
  EXPECT_EQ(f[2], std::string(1023, 'n'));
  EXPECT_EQ(f[f.size() - 3], "1");  // the extra field was still read in place
  // The second name shows the reader went on to the next central header and did not land inside
  // the dropped name bytes.
  EXPECT_EQ(fields(listed[1])[2], "after.txt");
}

TEST_F(ArchiveReaderRun, ShowsTheCommentInABoxWhenAsked) {
  platform::ScriptedUi ui;
  std::string archive = put_archive(build_zip(two_entries(), "hello"));
  // The box is only expected because this is set before the run. Its text is the bare comment.
  Untorvik_DisplayComment(1);
  list(archive);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "hello");
  // An rfind from position 0 returning 0 means the caption starts with this prefix.
  EXPECT_EQ(ui.boxes()[0].caption.rfind("Comment in ", 0), 0u);
}

// One refused archive. `bytes` is written as the archive unless the label is "folder" or
// "missing", and `error` must match both the last error and the last error report.
struct BadArchiveCase {
  const char *label;
  std::string bytes;  // written as the archive; empty label "folder" makes a folder
  int error;
};

class BadArchive : public RunTest, public testing::WithParamInterface<BadArchiveCase> {};

TEST_P(BadArchive, IsRefusedWithItsErrorCode) {
  const auto &c = GetParam();
  std::string archive;
  if (std::string(c.label) == "folder") {
    std::filesystem::create_directories(dir / "folder.zip");
    archive = (dir / "folder.zip").string();
  } else if (std::string(c.label) == "missing") {
    archive = (dir / "missing.zip").string();
  } else {
    archive = put_archive(c.bytes);
  }
  EXPECT_EQ(list(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), c.error);
  auto errors = recorder.codes(common::ErrorReport);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), c.error);
}

// Builds an archive whose end record gives the central directory offset as 0, which is the first
// local header. It also rewrites the low byte of the directory size, and the test expects error 3.
std::string truncated_central() {
  std::string zip = build_zip(two_entries());
  std::size_t end = zip.rfind("PK\x05\x06");
  // Point the central directory at the local header of the first entry.
  std::string bad = zip;
  bad[end + 16] = 0;
  bad[end + 17] = 0;
  bad[end + 18] = 0;
  bad[end + 19] = 0;
  bad[end + 12] = 40;  // a size that puts the correction off as well
  return bad;
}

// The expected codes: 5000 'x' bytes and an empty file give 2, a folder and a missing path give 9,
// a six-byte end record fragment gives 51, and a misplaced central directory gives 3.
INSTANTIATE_TEST_SUITE_P(
    Files, BadArchive,
    testing::Values(BadArchiveCase{"not an archive", std::string(5000, 'x'), 2},
                    BadArchiveCase{"empty file", "", 2}, BadArchiveCase{"folder", "", 9},
                    BadArchiveCase{"missing", "", 9},
                    BadArchiveCase{"end record cut", std::string("PK\x05\x06\x00\x00", 6), 51},
                    BadArchiveCase{"central directory elsewhere", truncated_central(), 3}),
    [](const auto &info) {
      // Turns the label into a test name by changing every character that is not alphanumeric to
      // '_'. For example, "end record cut" becomes "end_record_cut".
      std::string n = info.param.label;
      for (auto &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(ArchiveReaderRun, AnArchiveWithoutEntriesIsError11) {
  std::string archive = put_archive(build_zip({}));
  EXPECT_EQ(list(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 11);
}

// With data_descriptor set, the local headers lack the CRC and sizes. Extracting both entries
// without a warning shows these values come from the central headers.
TEST_F(ArchiveReaderRun, TakesCrcAndSizeFromTheCentralHeaderWithBit3) {
  std::string archive =
      put_archive(build_zip({{.name = "dd.txt", .data = std::string(3000, 'd'), .method = 8, .data_descriptor = true},
                             {.name = "st.txt", .data = "stored", .data_descriptor = true}}));
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "dd.txt"), std::string(3000, 'd'));
  EXPECT_EQ(read_file(dir / "out" / "st.txt"), "stored");
}

TEST_F(ArchiveReaderRun, ACentralDirectoryOnAnotherDiskIsAskedFor) {
  std::string zip = build_zip(two_entries());
  std::size_t end = zip.rfind("PK\x05\x06");
  // The end record now says this is disk 1 while the central directory is on disk 0. This mismatch
  // triggers the disk request.
  zip[end + 4] = 1;  // number of this disk
  zip[end + 6] = 0;  // central directory on disk 0
  std::string archive = put_archive(zip);
  // A fixed drive has no labels: the reply is taken as the disk being in.
  EXPECT_EQ(list(archive), 2);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  auto asked = recorder.texts(common::DiskChange);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(fields(asked[0]).at(1), "1");
}

TEST_F(ArchiveReaderRun, CancellingTheDiskRequestIsError255) {
  std::string zip = build_zip(two_entries());
  std::size_t end = zip.rfind("PK\x05\x06");
  zip[end + 4] = 1;
  zip[end + 6] = 0;
  std::string archive = put_archive(zip);
  // The recorder answers 255 only to a DiskChange request. This cancels the run, which then lists
  // nothing and ends with error 255.
  recorder.reply = [](int kind, const std::string &) -> int16_t { return kind == common::DiskChange ? 255 : 0; };
  EXPECT_EQ(list(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 255);
}

}  // namespace
}  // namespace untorvik_test

namespace untorvik_test {
namespace {

// The reader on its own, over a memory source, with a sender that records
// nothing and no fatal codes.
class SignatureSearch : public testing::Test {
 protected:
  // Returns the offset of the signature found, or nullopt if there is none. The window counts
  // bytes back from the end of the memory.
  std::optional<int64_t> search(const std::string &bytes, int64_t window) {
    untorvik32::ReaderSettings settings;
    settings.archive_path = "mem";
    settings.memory = reinterpret_cast<const uint8_t *>(bytes.data());
    settings.memory_size = static_cast<uint32_t>(bytes.size());
    untorvik32::ArchiveReader reader(sender_, settings);
    return reader.search_backwards(window, common::end_record_signature);
  }

 private:
  // The sender holds pointers to these members. They are declared before sender_, so they are
  // constructed first and outlive it.
  common::CallbackSlots slots_;
  bool abort_ = false;
  std::string name_ = "mem";
  int16_t error_ = 0, warning_ = 0;
  common::MessageSender sender_{{common::DispatchRule::decompression, 1, &slots_, &abort_, &name_, &error_,
                                 &warning_, nullptr}};
};

const std::string signature("PK\x05\x06", 4);

TEST_F(SignatureSearch, FindsASignatureAcrossTheChunkBoundary) {
  // 16 KiB chunks from the end overlap by four bytes; put the signature
  // across the first boundary.
  for (int shift = 1; shift <= 3; ++shift) {
    std::string bytes(40000, 'x');
    // With 40000 bytes and shift 1, the signature occupies offsets 23615 to 23618, and the chunk
    // boundary at 40000-16384 = 23616 falls inside it.
    std::size_t at = bytes.size() - 16384 - shift;
    bytes.replace(at, 4, signature);
    EXPECT_EQ(search(bytes, static_cast<int64_t>(bytes.size())), static_cast<int64_t>(at)) << shift;
  }
}

TEST_F(SignatureSearch, TakesTheEarliestOccurrenceOfTheLastChunk) {
  std::string bytes(1000, 'x');
  bytes.replace(100, 4, signature);
  bytes.replace(900, 4, signature);
  // Both matches lie in the single 1000-byte chunk, and the one at 100 comes first.
  EXPECT_EQ(search(bytes, 1000), 100);
}

TEST_F(SignatureSearch, IgnoresOccurrencesBelowTheWindow) {
  std::string bytes(50000, 'x');
  bytes.replace(10, 4, signature);
  EXPECT_EQ(search(bytes, 50000), 10);
  // A 49000-byte window starts at offset 1000, so the match at offset 10 lies outside it. Three
  // bytes are shorter than the 4-byte signature and can never match.
  EXPECT_EQ(search(bytes, 49000), std::nullopt);
  EXPECT_EQ(search(std::string(3, 'P'), 3), std::nullopt);
}

}  // namespace
}  // namespace untorvik_test

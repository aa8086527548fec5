// The update reader against hand-built archives: what it accepts, what the
// local header wins, and every check that rejects an archive with error 2.
#include <gtest/gtest.h>

#include <functional>

#include "crafted_zip.h"
#include "existing_archive_reader.h"
#include "run_errors.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Writes a byte string out as an archive, reads it with read_existing_archive and returns the
// error code. Messages are recorded for the tests to inspect.
class ReaderTest : public TorvikSandbox {
 protected:
  // Reads `bytes` as an archive; returns the error raised (0 for none).
  int16_t read(const std::string &bytes, torvik32::ExistingArchive &out, bool read_comment = true) {
    write_host(work() / "t.zip", bytes);
    archive_ = lib(work() / "t.zip");
    common::CallbackSlots slots;
    slots.install(&record_message);
    bool abort = false;
    int16_t last_error = 0, last_warning = 0;
    common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive_, &last_error,
                                  &last_warning, &torvik32::is_fatal_error});
    // A fatal error comes back as its code. Otherwise last_error holds any error the sender
    // recorded, or stays 0.
    try {
      out = torvik32::read_existing_archive(archive_, read_comment, sender);
    } catch (const common::FatalError &e) {
      return e.code;
    }
    return last_error;
  }
  // Kept so that a test can compare an error message's detail field with the archive path.
  std::string archive_;
};

struct RejectCase {
  const char *what;
  std::function<std::string()> bytes;
  // Whether the error message's detail field is the archive path (true) or empty (false).
  bool detail_is_archive;
};

class ReaderRejects : public ReaderTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(ReaderRejects, WithErrorTwo) {
  torvik32::ExistingArchive a;
  EXPECT_EQ(read(GetParam().bytes(), a), torvik32::error_bad_archive) << GetParam().what;
  // Each rejected archive yields exactly one message of kind 22, and its third field is the error
  // number 2.
  auto errors = texts_of(22);
  ASSERT_EQ(errors.size(), 1u);
  auto f = fields(errors[0]);
  ASSERT_GE(f.size(), 3u);
  EXPECT_EQ(f[2], "2");
  std::string expected_detail = archive_;
  EXPECT_EQ(f[1], GetParam().detail_is_archive ? expected_detail : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderRejects,
    testing::Values(
        RejectCase{"empty file", [] { return std::string(); }, false},
        RejectCase{"no signature", [] { return std::string("just some text, PK but nothing else"); }, false},
        RejectCase{"offsets without the preamble",
                   [] {
                     CraftedEntry e;
                     std::string local = local_record(e);
                     // Four bytes in front move the local header to offset 4, but the central
                     // record still points at 0.
                     std::string b = "STUB" + local;
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);  // should be 4
                     b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   false},
        RejectCase{"names differ",
                   [] {
                     CraftedEntry e;
                     std::string b = local_record(e);
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     CraftedEntry other = e;
                     // The central record names b.txt while the local header says a.txt.
                     other.name = "b.txt";
                     b += central_record(other, 0);
                     b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   false},
        RejectCase{"count differs",
                   [] {
                     CraftedEntry e;
                     std::string b = local_record(e);
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);
                     // The end record claims two entries for a directory that holds one.
                     b += end_record(2, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   true},
        RejectCase{"central offset wrong",
                   [] {
                     CraftedEntry e;
                     std::string b = local_record(e);
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);
                     // The end record points one byte past the real start of the central
                     // directory.
                     b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd + 1);
                     return b;
                   },
                   true},
        RejectCase{"central header without local header",
                   [] {
                     CraftedEntry e;
                     std::string b = local_record(e);
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);
                     // A second central record points at the same local header, so one of the two
                     // has no local header of its own.
                     b += central_record(e, 0);
                     b += end_record(2, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   false},
        RejectCase{"local header without central header",
                   [] {
                     CraftedEntry e, f;
                     f.name = "b.txt";
                     std::string b = local_record(e);
                     // The second local header, b.txt, has no central record.
                     b += local_record(f);
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);
                     b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   false},
        RejectCase{"empty name",
                   [] {
                     CraftedEntry e;
                     e.name = "";
                     return crafted_archive({e});
                   },
                   false},
        RejectCase{"truncated in the data",
                   [] {
                     CraftedEntry e;
                     e.data = std::string(100, 'x');
                     std::string b = crafted_archive({e});
                     // Sixty bytes keep the 30-byte header and the 5-byte name but only 25 of the
                     // 100 data bytes, with no central directory or end record after them.
                     return b.substr(0, 60);
                   },
                   false},
        RejectCase{"descriptor missing where bit 3 says",
                   [] {
                     CraftedEntry e;
                     std::string b = local_record(e);
                     b[6] = 8;  // bit 3 without a descriptor after the data
                     uint32_t cd = static_cast<uint32_t>(b.size());
                     b += central_record(e, 0);
                     b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
                     return b;
                   },
                   false}));

TEST_F(ReaderTest, MissingFileIsANewArchive) {
  torvik32::ExistingArchive a;
  archive_ = lib(work() / "absent.zip");
  common::CallbackSlots slots;
  bool abort = false;
  int16_t e = 0, w = 0;
  common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive_, &e, &w,
                                &torvik32::is_fatal_error});
  // A path with no file behind it raises nothing. It gives an empty archive marked as not
  // existing.
  a = torvik32::read_existing_archive(archive_, true, sender);
  EXPECT_FALSE(a.exists);
  EXPECT_TRUE(a.entries.empty());
}

TEST_F(ReaderTest, EndRecordOnlyAfterAPreambleIsAccepted) {
  torvik32::ExistingArchive a;
  std::string stub = "MZ-stub-bytes";
  // An end record with no entries, whose central offset equals the stub length, makes the 13 stub
  // bytes the preamble and still yields the comment.
  ASSERT_EQ(read(stub + end_record(0, 0, static_cast<uint32_t>(stub.size()), "note"), a), 0);
  EXPECT_TRUE(a.entries.empty());
  EXPECT_EQ(a.preamble_length, stub.size());
  EXPECT_EQ(std::string(a.comment.begin(), a.comment.end()), "note");
}

TEST_F(ReaderTest, PreambleIsCountedInOffsets) {
  torvik32::ExistingArchive a;
  CraftedEntry e;
  // The preamble starts with PK yet is still counted in full: the local header's offset is 6, the
  // preamble's length.
  ASSERT_EQ(read(crafted_archive({e}, "PKstub"), a), 0);
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.preamble_length, 6u);
  EXPECT_EQ(a.entries[0].local_header_offset, 6u);
  EXPECT_EQ(a.entries[0].external_name, "a.txt");
}

// A self-extractor's program holds the signature bytes in its code (the
// extraction library compares them): the archive starts at the first
// signature from which it reads consistently.
TEST_F(ReaderTest, SignaturesInsideAPreambleDoNotHideTheArchive) {
  CraftedEntry e;
  // The stub holds a local signature, an end signature, and a local signature followed by 26 zero
  // bytes. Each one is a false start before the real archive.
  std::string stub = std::string("\x7F" "ELF code: cmp eax, ") + std::string("PK\x03\x04", 4) +
                     std::string(40, '\x11') + std::string("PK\x05\x06", 4) + std::string(30, '\0') +
                     std::string("PK\x03\x04", 4) + std::string(26, '\0') + "end of program";
  for (bool with_descriptor : {false, true}) {
    std::string bytes = stub;
    if (with_descriptor) {
      // A false local header that sends the reader looking for a descriptor.
      bytes += std::string("PK\x03\x04\x14\x00\x08\x00", 8) + std::string(22, '\0') + "x";
    }
    torvik32::ExistingArchive a;
    // Two entries with the same name are accepted. The whole stub becomes the preamble, and the
    // second entry's offset is the preamble plus one local record.
    ASSERT_EQ(read(crafted_archive({e, e}, bytes, "c"), a), 0) << with_descriptor;
    EXPECT_EQ(a.preamble_length, bytes.size());
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.entries[1].local_header_offset, bytes.size() + local_record(e).size());
    EXPECT_EQ(std::string(a.comment.begin(), a.comment.end()), "c");
  }
  // No rejected false start leaves an error message behind.
  EXPECT_TRUE(texts_of(22).empty());
}

TEST_F(ReaderTest, ACorruptArchiveBehindSignaturesReportsTheFirstFailure) {
  CraftedEntry e;
  // The preamble opens with a local signature followed by 30 bytes of 0x01.
  std::string bytes = crafted_archive({e}, std::string("PK\x03\x04", 4) + std::string(30, '\x01'));
  bytes[bytes.size() - 6] ^= 1;  // the end record's central directory offset
  torvik32::ExistingArchive a;
  EXPECT_EQ(read(bytes, a), torvik32::error_bad_archive);
  auto errors = texts_of(22);
  ASSERT_EQ(errors.size(), 1u);
  // The detail is empty, while a wrong central offset alone reports the archive path in the reject
  // table. So the message comes from the first failure, not from the flipped offset.
  EXPECT_EQ(fields(errors[0])[1], "");
}

TEST_F(ReaderTest, LocalValuesWinOverCentralOnesExceptTheHighFlagByte) {
  CraftedEntry local;
  local.flags = 0x0002;
  CraftedEntry central = local;
  central.crc = 0x12345678;
  central.dos_date_time = 0x11111111;
  // The central flags are 0x0804 and the local flags 0x0002. The result takes the local low byte
  // and the central high byte, 0x0802, while local_flags stays 0x0002.
  central.flags = 0x0800 | 0x0004;
  std::string b = local_record(local);
  uint32_t cd = static_cast<uint32_t>(b.size());
  b += central_record(central, 0);
  b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
  torvik32::ExistingArchive a;
  ASSERT_EQ(read(b, a), 0);
  ASSERT_EQ(a.entries.size(), 1u);
  // The CRC and the date come from the local header, even though the central record differs.
  EXPECT_EQ(a.entries[0].crc32, local.crc);
  EXPECT_EQ(a.entries[0].dos_date_time, local.dos_date_time);
  EXPECT_EQ(a.entries[0].flags, 0x0802);
  EXPECT_EQ(a.entries[0].local_flags, 0x0002);
}

TEST_F(ReaderTest, DescriptorIsFoundByScanningWhenTheSizeIsMissing) {
  CraftedEntry e;
  e.flags = 8;
  // The data contains P and PK, so a scan for the descriptor must not stop at a partial signature.
  e.data = "some P bytes PK here";
  e.crc = 0;
  std::string b = local_record(e, true);
  uint32_t cd = static_cast<uint32_t>(b.size());
  b += central_record(e, 0);
  b += end_record(1, static_cast<uint32_t>(b.size() - cd), cd);
  torvik32::ExistingArchive a;
  ASSERT_EQ(read(b, a), 0);
  ASSERT_EQ(a.entries.size(), 1u);
  // The size found is the 20 data bytes, and the central directory is still taken from its
  // recorded offset.
  EXPECT_EQ(a.entries[0].compressed_size, e.data.size());
  EXPECT_EQ(a.central_start, cd);
}

TEST_F(ReaderTest, CommentIsReadOnlyWhenAsked) {
  CraftedEntry e;
  torvik32::ExistingArchive a;
  // With read_comment false, the comment is left empty and comment_read is false. Reading the same
  // archive into `a` again with true fills the comment in.
  ASSERT_EQ(read(crafted_archive({e}, "", "hello comment"), a, false), 0);
  EXPECT_FALSE(a.comment_read);
  EXPECT_TRUE(a.comment.empty());
  ASSERT_EQ(read(crafted_archive({e}, "", "hello comment"), a, true), 0);
  EXPECT_EQ(std::string(a.comment.begin(), a.comment.end()), "hello comment");
}

TEST_F(ReaderTest, ExtrasAndEntryCommentsAreKept) {
  CraftedEntry e;
  // The same nine-byte extra is expected back from both the local and the central record, each
  // kept as read.
  e.extra = std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9);
  e.comment = "entry note";
  e.name = "dir/file.txt";
  torvik32::ExistingArchive a;
  ASSERT_EQ(read(crafted_archive({e, CraftedEntry{}}), a), 0);
  ASSERT_EQ(a.entries.size(), 2u);
  EXPECT_EQ(std::string(a.entries[0].local_extra.begin(), a.entries[0].local_extra.end()), e.extra);
  EXPECT_EQ(std::string(a.entries[0].central_extra.begin(), a.entries[0].central_extra.end()), e.extra);
  EXPECT_EQ(std::string(a.entries[0].comment.begin(), a.entries[0].comment.end()), e.comment);
  EXPECT_EQ(a.entries[0].external_name, "dir\\file.txt");
}

}  // namespace

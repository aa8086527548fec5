// Extraction and testing runs: contents, progress and finished messages, CRC
// check, names confined to the destination, overwrite decisions (modes,
// callback, dialog), read-only files, attributes, and runs that end early.
#include <gtest/gtest.h>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "platform/write_faults.h"
#include "run_fixture.h"

namespace untorvik_test {
namespace {

// Fills `size` bytes from a fixed linear congruential sequence (seed 12345, state wrapping at 32
// bits), so every call gives the same bytes and a shorter result is a prefix of a longer one;
// letters, spaces and newlines keep it compressible.
std::string pattern_data(std::size_t size) {
  std::string s;
  s.reserve(size);
  uint32_t x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Bits 16 and up of the state, taken modulo 11, pick one of the table's eleven characters.
    s += static_cast<char>("abcdefgh  \n"[(x >> 16) % 11]);
  }
  return s;
}

class ExtractionRun : public RunTest {};

TEST_F(ExtractionRun, WritesStoredAndDeflatedEntriesWithTheirContents) {
  std::string big = pattern_data(100000);
  std::string archive = put_archive(build_zip({{.name = "a.txt", .data = "stored text"},
                                               {.name = "dir/b.txt", .data = big, .method = 8},
                                               {.name = "empty", .data = ""}}));
  // Three entries count, the empty one included, which still leaves a file; without
  // RestoreStructure "dir/b.txt" lands straight in the destination as b.txt.
  EXPECT_EQ(extract(archive), 3);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(dir / "out" / "a.txt"), "stored text");
  EXPECT_EQ(read_file(dir / "out" / "b.txt"), big);
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "empty"));
  auto done = recorder.texts(common::EntryExtracted);
  ASSERT_EQ(done.size(), 3u);
  // The finished message for b.txt: field 1 ends with the destination path, fields 2 and 3 both
  // read 100000, field 4 reads 100 and field 5 counts the three entries.
  auto f = fields(done[1]);
  EXPECT_EQ(f[1].substr(f[1].size() - 10), "\\out\\b.txt");
  EXPECT_EQ(f[2], "100000");
  EXPECT_EQ(f[3], "100000");
  EXPECT_EQ(f[4], "100");
  EXPECT_EQ(f[5], "3");
  EXPECT_EQ(f[6], "2");  // counted from 1
}

TEST_F(ExtractionRun, ReportsProgressPerBlockFromZeroToAHundred) {
  std::string big = pattern_data(70000);
  std::string archive = put_archive(build_zip({{.name = "big.bin", .data = big}}));
  EXPECT_EQ(extract(archive), 1);
  auto progress = recorder.texts(common::ExtractProgress);
  ASSERT_EQ(progress.size(), 4u);  // start, two full blocks, the rest
  std::vector<std::string> handed, percent;
  for (auto &p : progress) {
    // Field 3 is the running total handed out and field 4 runs from 0 to 100; field 6, the entry's
    // place, counts from 0 here, unlike in the finished message.
    auto f = fields(p);
    handed.push_back(f[3]);
    percent.push_back(f[4]);
    EXPECT_EQ(f[6], "0");
  }
  // 70000 bytes come in pieces of 32768: the start message, then 32768, 65536 and the last 4464
  // bytes reaching 70000.
  EXPECT_EQ(handed, (std::vector<std::string>{"0", "32768", "65536", "70000"}));
  EXPECT_EQ(percent.front(), "0");
  EXPECT_EQ(percent.back(), "100");
}

// Field 11 of the progress messages counts the entry-data bytes taken so far,
// not what the archive's read buffer holds: a 100,000-byte stored entry after
// a 1,000-byte one.
TEST_F(ExtractionRun, ProgressCountsTheBytesTakenNotTheBytesBuffered) {
  std::string archive = put_archive(
      build_zip({{.name = "small.bin", .data = pattern_data(1000)}, {.name = "big.bin", .data = pattern_data(100000)}}));
  // The same archive is extracted, then tested; the recorder is emptied first so each pass counts
  // only its own messages.
  for (bool testing : {false, true}) {
    recorder.messages.clear();
    if (testing) {
      EXPECT_EQ(test(archive), 2);
    } else {
      EXPECT_EQ(extract(archive), 2);
    }
    std::vector<std::string> small_counts, big_counts;
    // Field 6 tells the entries apart (0 for small.bin); field 8 counts archive bytes taken,
    // carrying on from one entry to the next.
    for (auto &p : recorder.texts(testing ? common::TestProgress : common::ExtractProgress)) {
      auto f = fields(p);
      (f[6] == "0" ? small_counts : big_counts).push_back(f[8]);
    }
    EXPECT_EQ(small_counts, (std::vector<std::string>{"0", "1000"})) << testing;
    // The big entry starts at the small one's 1000 bytes and adds 32768 per full piece: 1000 + 3 ×
    // 32768 = 99304, then the last 1696 bytes reach 101000.
    EXPECT_EQ(big_counts, (std::vector<std::string>{"1000", "33768", "66536", "99304", "101000"})) << testing;
    auto done = recorder.texts(testing ? common::EntryTested : common::EntryExtracted);
    ASSERT_EQ(done.size(), 2u);
    // Each finished message's field 8 equals its entry's last progress count.
    EXPECT_EQ(fields(done[0])[8], "1000");
    EXPECT_EQ(fields(done[1])[8], "101000");
  }
}

// A final fixed-code block of `data` (bytes below 144, which have 8-bit
// codes) as literals, then the end code: every literal takes one input byte.
std::string fixed_literal_stream(const std::string &data) {
  // Bits gather in `pending` from the lowest bit up, `count` holding how many; whole bytes leave
  // at once, so at most 7 bits stay held between calls.
  std::string out;
  uint32_t pending = 0;
  unsigned count = 0;
  auto put = [&](uint32_t value, unsigned bits) {
    pending |= value << count;
    count += bits;
    for (; count >= 8; count -= 8, pending >>= 8) out += static_cast<char>(pending & 0xFF);
  };
  // Codes go in from their most significant bit.
  auto put_code = [&](uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) put((code >> i) & 1, 1);
  };
  // Deflate's block header, BFINAL then BTYPE 1 (fixed codes), goes in low bit first through put.
  put(1, 1);  // final
  put(1, 2);  // fixed codes
  // Fixed-code literals 0 to 143 have the 8-bit codes 0x30 upward, hence the bytes-below-144 rule;
  // pattern_data gives only letters, spaces and newlines.
  for (unsigned char c : data) put_code(0x30 + c, 8);
  // End of block, symbol 256, has the 7-bit code 0.
  put_code(0, 7);
  // The last partial byte goes out zero-padded: 3 header bits, 8 per literal and 7 for the end
  // make 8n + 10 bits, so n + 2 bytes for n data bytes.
  if (count) out += static_cast<char>(pending & 0xFF);
  return out;
}

// For each byte a stream of stored blocks decodes to, the stream offset it
// comes from.
std::vector<std::size_t> stored_block_sources(const std::string &stream) {
  std::vector<std::size_t> sources;
  std::size_t at = 0;
  // Reads each header from the low bits of the block's first byte, which needs every block to
  // start on a byte boundary, as stored blocks following stored blocks do.
  for (bool last = false; !last;) {
    const auto header = static_cast<unsigned char>(stream.at(at));
    last = header & 1;
    EXPECT_EQ((header >> 1) & 3, 0) << "not a stored block at " << at;
    // LEN is little-endian in the next two bytes; the two after hold its complement and are
    // skipped, so data start five bytes in. stream.at throws if the walk runs past the end.
    const std::size_t length = static_cast<unsigned char>(stream.at(at + 1)) |
                               static_cast<std::size_t>(static_cast<unsigned char>(stream.at(at + 2))) << 8;
    for (std::size_t k = 0; k < length; ++k) sources.push_back(at + 5 + k);
    at += 5 + length;
  }
  return sources;
}

// The same for deflated entries: at each hand-out the count has the bytes
// holding the bits decoded up to the piece's last byte, as a decoder taking a
// byte when it needs a bit of it would have. The 100,000-byte entry follows a
// 1,000-byte stored one, once as stored blocks, once as fixed-code literals
// (the decoder's wide loop).
TEST_F(ExtractionRun, DeflatedProgressCountsTheBytesTaken) {
  // One case per stream shape, each with the counts expected once the first three 32768-byte
  // pieces of the 100,000 bytes are filled.
  const std::string data = pattern_data(100000);
  struct Case {
    const char *name;
    std::string stream;
    std::vector<uint64_t> taken_at_pieces;  // entry bytes taken when pieces 1, 2 and 3 filled
  };
  std::vector<Case> cases;
  {
    std::string stream = deflate_raw(data, 0);
    std::vector<std::size_t> sources = stored_block_sources(stream);
    ASSERT_EQ(sources.size(), data.size());
    // A piece has taken the stream up to the byte its last data byte came from, hence that offset
    // plus one.
    cases.push_back({"stored blocks", stream, {sources[32767] + 1, sources[65535] + 1, sources[98303] + 1}});
  }
  // With literals, piece k's last bit lies after 3 + 8 × 32768k bits, in byte 32768k, so 32768k +
  // 1 bytes are taken: 32769, 65537, 98305.
  cases.push_back({"fixed literals", fixed_literal_stream(data), {32769, 65537, 98305}});
  for (const Case &c : cases) {
    std::string archive = put_archive(build_zip({{.name = "small.bin", .data = pattern_data(1000)},
                                                 {.name = "big.bin", .data = data, .method = 8, .raw_data = c.stream}}));
    for (bool testing : {false, true}) {
      recorder.messages.clear();
      EXPECT_EQ(testing ? test(archive) : extract(archive), 2) << c.name;
      std::vector<std::string> counts;
      for (auto &p : recorder.texts(testing ? common::TestProgress : common::ExtractProgress)) {
        auto f = fields(p);
        // Only the big entry, field 6 equal to 1, is checked; its counts sit 1000 above the stream
        // offsets because of the stored entry before it.
        if (f[6] == "1") counts.push_back(f[8]);
      }
      // 1000 at the start, the three piece counts, then the whole stream when the last 1696 bytes
      // are handed out.
      std::vector<std::string> expected{"1000"};
      for (uint64_t taken : c.taken_at_pieces) expected.push_back(std::to_string(1000 + taken));
      expected.push_back(std::to_string(1000 + c.stream.size()));
      EXPECT_EQ(counts, expected) << c.name << (testing ? ", testing" : ", extracting");
    }
  }
}

// Deflated entries: every count lies within the bytes the entry had, grows
// with every block, and ends at the whole entry.
TEST_F(ExtractionRun, DeflatedProgressCountsStayWithinTheEntry) {
  std::string first = pattern_data(5000), second = pattern_data(300000);
  // Sizes come from deflating the same data again; the final checks need them to equal the
  // entries' sizes in the archive.
  const std::size_t first_size = deflate_raw(first).size(), second_size = deflate_raw(second).size();
  std::string archive = put_archive(
      build_zip({{.name = "a", .data = first, .method = 8}, {.name = "b", .data = second, .method = 8}}));
  EXPECT_EQ(extract(archive), 2);
  uint64_t last = 0;
  std::size_t blocks = 0;
  for (auto &p : recorder.texts(common::ExtractProgress)) {
    auto f = fields(p);
    uint64_t count = std::stoull(f[8]);
    EXPECT_GE(count, last);
    // Counts for the second entry lie between the end of the first entry and the end of both.
    if (f[6] == "1") {
      EXPECT_GE(count, first_size);
      EXPECT_LE(count, first_size + second_size);
      ++blocks;
    }
    last = count;
  }
  // One start message plus one per 32768-byte piece: (300000 + 32767) / 32768 = 10 pieces, so 11.
  EXPECT_EQ(blocks, 1u + (300000 + 32767) / 32768);
  EXPECT_EQ(last, first_size + second_size);
  EXPECT_EQ(fields(recorder.texts(common::EntryExtracted).back())[8], std::to_string(first_size + second_size));
}

TEST_F(ExtractionRun, RestoreStructureRecreatesFolders) {
  std::string archive = put_archive(build_zip({{.name = "docs/", .data = "", .external_attributes = 0x10},
                                               {.name = "docs/a.txt", .data = "A"},
                                               {.name = "docs/deep/b.txt", .data = "B"},
                                               {.name = "/top.txt", .data = "T"}}));
  // The folder entry "docs/" isn't among the three counted, and the leading slash of "/top.txt"
  // still lands inside the destination.
  Untorvik_RestoreStructure(1);
  EXPECT_EQ(extract(archive), 3);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out" / "docs"));
  EXPECT_EQ(read_file(dir / "out" / "docs" / "a.txt"), "A");
  EXPECT_EQ(read_file(dir / "out" / "docs" / "deep" / "b.txt"), "B");
  EXPECT_EQ(read_file(dir / "out" / "top.txt"), "T");
}

TEST_F(ExtractionRun, NamesLeavingTheDestinationAreRefusedWithWarning10) {
  std::string archive = put_archive(build_zip({{.name = "../evil.txt", .data = "E"},
                                               {.name = "a/../../evil2.txt", .data = "E"},
                                               {.name = "good.txt", .data = "G"}}));
  Untorvik_RestoreStructure(1);
  // Both names climbing out through ".." are left out with warning 10 each; only good.txt counts.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "good.txt"), "G");
  EXPECT_FALSE(std::filesystem::exists(dir / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "evil2.txt"));
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{10, 10}));
}

TEST_F(ExtractionRun, DotDotAloneWithoutStructureIsRefusedToo) {
  std::string archive = put_archive(build_zip({{.name = "x/..", .data = "E"}}));
  // With no entry extracted the run also ends with error 11, as in
  // IncludePatternWithFoldersNeedsRestoreStructure.
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 10);
  EXPECT_EQ(Untorvik_GetLastError(), 11);
}

TEST_F(ExtractionRun, TestModeWritesNothingAndReportsBadCrc) {
  std::string archive = put_archive(build_zip({{.name = "ok.txt", .data = "fine", .method = 8},
                                               {.name = "bad.txt", .data = "damaged", .wrong_crc = true}}));
  // A bad CRC gives warning 15, but the entry still counts as tested.
  EXPECT_EQ(test(archive), 2);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{15}));
  // Two small entries, each a start message and one final piece, give four progress messages, all
  // of the test kind.
  EXPECT_EQ(recorder.texts(common::TestProgress).size(), 4u);
  EXPECT_EQ(recorder.texts(common::EntryTested).size(), 2u);
  EXPECT_TRUE(recorder.texts(common::ExtractProgress).empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "ok.txt"));
  EXPECT_EQ(Untorvik_GetLastError(), 0);
}

TEST_F(ExtractionRun, BadCrcStillLeavesTheFile) {
  std::string archive = put_archive(build_zip({{.name = "bad.txt", .data = "damaged", .wrong_crc = true}}));
  // The data are written and kept; the CRC failure shows only as warning 15.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(Untorvik_GetLastWarning(), 15);
  EXPECT_EQ(read_file(dir / "out" / "bad.txt"), "damaged");
}

TEST_F(ExtractionRun, InvalidDeflateDataIsWarning21AndTheRunGoesOn) {
  std::string archive = put_archive(build_zip({{.name = "broken", .data = "xyz", .method = 8,
                                                .raw_data = std::string("\x07\x00\x00", 3)},
                                               {.name = "fine", .data = "ok"}}));
  // The broken entry gives warning 21 and no finished message; the next entry is still written.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{21}));
  EXPECT_EQ(read_file(dir / "out" / "fine"), "ok");
  EXPECT_EQ(recorder.texts(common::EntryExtracted).size(), 1u);
}

TEST_F(ExtractionRun, TestRunThatHitAnErrorEndsWithWarning26) {
  std::string zip = build_zip({{.name = "a", .data = "1"}, {.name = "b", .data = "2"}});
  // Searching again past the first signature finds the second central directory header, whose
  // bytes 28 and 29 hold the little-endian name length, here 0x7fff.
  std::size_t second = zip.find("PK\x01\x02", zip.find("PK\x01\x02") + 4);
  zip[second + 28] = static_cast<char>(0xff);  // name length running past the end
  zip[second + 29] = static_cast<char>(0x7f);
  std::string archive = put_archive(zip);
  // The first entry is still tested before the damaged header ends the run with error 51.
  EXPECT_EQ(test(archive), 1);
  EXPECT_EQ(Untorvik_GetLastError(), 51);
  EXPECT_EQ(Untorvik_GetLastWarning(), 26);
}

TEST_F(ExtractionRun, LaterVersionAndUnknownMethodAreLeftOut) {
  std::string archive = put_archive(build_zip({{.name = "v21", .data = "1", .version_needed = 21},
                                               {.name = "m9", .data = "2", .method = 9, .raw_data = "2"},
                                               {.name = "reduced", .data = "3", .method = 5, .raw_data = "3"},
                                               {.name = "ok", .data = "4"}}));
  EXPECT_EQ(extract(archive), 1);
  // Warnings come in entry order: 24 for the version, 11 for each unknown method.
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{24, 11, 11}));
  EXPECT_EQ(read_file(dir / "out" / "ok"), "4");
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "v21"));
}

TEST_F(ExtractionRun, EncryptedEntryWithoutPasswordIsWarning12) {
  // Flag bit 0 marks the entry encrypted; with no password set it is left out with warning 12.
  std::string archive = put_archive(build_zip({{.name = "secret", .data = "s", .flags = 1,
                                                .raw_data = std::string(13, 'x')},
                                               {.name = "open", .data = "o"}}));
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{12}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "secret"));
}

TEST_F(ExtractionRun, IncludePatternWithFoldersNeedsRestoreStructure) {
  std::string zip = build_zip({{.name = "sub/a.txt", .data = "1"}});
  std::string archive = put_archive(zip);
  Untorvik_Include("a.txt");
  // Without the name-part rule "a.txt" doesn't meet "sub/a.txt", so nothing is extracted and the
  // run ends with error 11.
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 11);
  // Set again so the second run has the pattern whatever the first run did with it.
  Untorvik_Include("a.txt");
  Untorvik_RestoreStructure(1);
  EXPECT_EQ(extract(archive), 1);
}

struct OverwriteCase {
  const char *label;
  int mode;        // 10, 11, 12
  int reply;       // callback reply to kind 24 (mode 10)
  bool replaced_first;
  bool replaced_second;
  // How many overwrite prompts the callback must see over both files.
  std::size_t prompts;
};

class OverwriteRun : public RunTest, public testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteRun, DecidesLikeItsModeAndAnswers) {
  const auto &c = GetParam();
  std::string archive = put_archive(build_zip({{.name = "one", .data = "new1"}, {.name = "two", .data = "new2"}}));
  out_folder();
  write_file(dir / "out" / "one", "old1");
  write_file(dir / "out" / "two", "old2");
  // The callback answers each overwrite prompt with c.reply and every other message with 0.
  recorder.reply = [&](int kind, const std::string &) -> int16_t {
    return kind == common::OverwritePrompt ? static_cast<int16_t>(c.reply) : 0;
  };
  Untorvik_Overwrite(c.mode);
  extract(archive);
  EXPECT_EQ(read_file(dir / "out" / "one"), c.replaced_first ? "new1" : "old1");
  EXPECT_EQ(read_file(dir / "out" / "two"), c.replaced_second ? "new2" : "old2");
  EXPECT_EQ(recorder.texts(common::OverwritePrompt).size(), c.prompts);
}

// Replies 0 and 1 replace, 2, 3 and any other value keep; 1 and 3 answer for the rest, so only one
// prompt comes, and modes 11 and 12 never ask.
INSTANTIATE_TEST_SUITE_P(Modes, OverwriteRun,
                         testing::Values(OverwriteCase{"always", 11, 0, true, true, 0},
                                         OverwriteCase{"never", 12, 0, false, false, 0},
                                         OverwriteCase{"ask_yes", 10, 0, true, true, 2},
                                         OverwriteCase{"ask_yes_to_all", 10, 1, true, true, 1},
                                         OverwriteCase{"ask_no", 10, 2, false, false, 2},
                                         OverwriteCase{"ask_no_to_all", 10, 3, false, false, 1},
                                         OverwriteCase{"ask_other", 10, 7, false, false, 2}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ExtractionRun, OverwritePromptCarriesPathsSizesAndDates) {
  std::string archive = put_archive(build_zip({{.name = "one", .data = "new-data", .date_time = 0x2E657380}}));
  out_folder();
  write_file(dir / "out" / "one", "old");
  extract(archive);
  auto prompts = recorder.texts(common::OverwritePrompt);
  ASSERT_EQ(prompts.size(), 1u);
  auto f = fields(prompts[0]);
  ASSERT_EQ(f.size(), 7u);
  // Fields 1 and 4 both give the destination path; field 2 is the size on disk (3 for "old"),
  // field 5 the entry's size (8 for "new-data"), field 6 the entry's date with a leading space.
  EXPECT_EQ(f[1], f[4]);
  EXPECT_EQ(f[1].substr(f[1].size() - 8), "\\out\\one");
  EXPECT_EQ(f[2], "3");
  EXPECT_EQ(f[5], "8");
  EXPECT_EQ(f[6], " 5 March 2003 14:28");
}

struct DialogCase {
  int button;
  bool replaced;
};

class OverwriteDialogRun : public RunTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(OverwriteDialogRun, WithoutCallbackTheDialogDecides) {
  platform::ScriptedUi ui;
  // With no callback installed, the overwrite question goes to a dialog, driven here by the
  // scripted UI.
  Untorvik_InstallCallback(nullptr);
  std::string archive = put_archive(build_zip({{.name = "one", .data = "new1"}}));
  out_folder();
  write_file(dir / "out" / "one", "old1");
  ui.queue_dialog_answer(GetParam().button);
  extract(archive);
  EXPECT_EQ(read_file(dir / "out" / "one"), GetParam().replaced ? "new1" : "old1");
  ASSERT_EQ(ui.dialogs().size(), 1u);
  const auto &d = ui.dialogs()[0];
  EXPECT_EQ(d.resource, 101);
  EXPECT_TRUE(d.moved);
  ASSERT_TRUE(d.item_texts.count(200));
  // rfind from position 0 finds the text only at the start, so item 200 must begin with the
  // question and the existing file's label.
  EXPECT_EQ(d.item_texts.at(200).rfind("A file with this name already exists. Do you wish to overwrite it?\n\n"
                                       "Existing file: ",
                                       0),
            0u);
}

// The four buttons answer as labelled; any other command (closing the dialog) keeps the file.
INSTANTIATE_TEST_SUITE_P(Buttons, OverwriteDialogRun,
                         testing::Values(DialogCase{platform::button_yes, true},
                                         DialogCase{platform::button_yes_to_all, true},
                                         DialogCase{platform::button_no, false},
                                         DialogCase{platform::button_no_to_all, false}, DialogCase{99, false},
                                         DialogCase{0, false}));

TEST(UnzipDlgBoxProc, ClosingTheDialogAnswersNo) {
  platform::ScriptedUi ui;
  ui.queue_dialog_answer(99);
  // Any command other than the four buttons closes the dialog with 2, the value of the "no" reply
  // in OverwriteRun.
  intptr_t answer = ui.dialog_box(nullptr, 101, nullptr, &UnzipDlgBoxProc, reinterpret_cast<intptr_t>("q"));
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(UnzipDlgBoxProc(nullptr, 0x000F, 0, 0), 0);  // other messages are not handled
}

TEST_F(ExtractionRun, FreshenReplacesOnlyOlderFiles) {
  std::string archive = put_archive(build_zip({{.name = "old", .data = "new1", .date_time = 0x5A8B7000},
                                               {.name = "young", .data = "new2", .date_time = 0x2E657380},
                                               {.name = "missing", .data = "new3"}}));
  out_folder();
  write_file(dir / "out" / "old", "o");
  write_file(dir / "out" / "young", "y");
  // "old" on disk dates from 2000, "young" from now: the entries are from 2025 and 2003.
  platform::set_dos_date_time((dir / "out" / "old").string(), 0x28210000);
  Untorvik_Freshen(1);
  // "old" is replaced and "missing" written, while "young" stays because the file on disk is newer
  // than its entry.
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(read_file(dir / "out" / "old"), "new1");
  EXPECT_EQ(read_file(dir / "out" / "young"), "y");
  EXPECT_EQ(read_file(dir / "out" / "missing"), "new3");
}

TEST_F(ExtractionRun, ReadOnlyExistingFileIsReplaced) {
  std::string archive = put_archive(build_zip({{.name = "ro", .data = "new"}}));
  out_folder();
  write_file(dir / "out" / "ro", "old");
  std::filesystem::permissions(dir / "out" / "ro", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Mode 11 replaces without asking, and the file that lost its write permission is replaced too.
  Untorvik_Overwrite(11);
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(read_file(dir / "out" / "ro"), "new");
}

// mask goes to Untorvik_RestoreAttributes; stored becomes the entry's external attributes.
struct AttributeCase {
  int mask;
  uint32_t stored;
  bool read_only_after;
};

class AttributeRun : public RunTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeRun, RestoresOnlyTheMaskedBits) {
  std::string archive = put_archive(build_zip({{.name = "f", .data = "x", .external_attributes = GetParam().stored}}));
  Untorvik_RestoreAttributes(GetParam().mask);
  EXPECT_EQ(extract(archive), 1);
  uint32_t attributes = 0;
  ASSERT_EQ(platform::get_attributes((dir / "out" / "f").string(), attributes), platform::Status::ok);
  EXPECT_EQ((attributes & platform::attribute_read_only) != 0, GetParam().read_only_after);
}

// The file ends read-only only when both mask and stored hold the value 1: mask 33 with stored
// 0x03. Mask 32, mask 0 or a stored value without it leave the file writable.
INSTANTIATE_TEST_SUITE_P(Masks, AttributeRun,
                         testing::Values(AttributeCase{32, 0x03, false}, AttributeCase{33, 0x03, true},
                                         AttributeCase{0, 0x01, false}, AttributeCase{1, 0x00, false}));

TEST_F(ExtractionRun, RestoresTheEntryTime) {
  std::string archive = put_archive(build_zip({{.name = "t", .data = "x", .date_time = 0x2E657380}}));
  EXPECT_EQ(extract(archive), 1);
  uint32_t stamp = 0;
  ASSERT_EQ(platform::get_dos_date_time((dir / "out" / "t").string(), stamp), platform::Status::ok);
  // The stamp read back from disk equals the one stored with the entry.
  EXPECT_EQ(stamp, 0x2E657380u);
}

TEST_F(ExtractionRun, AbortReplyEndsTheRunAndDeletesThePartialFile) {
  std::string archive = put_archive(build_zip({{.name = "big", .data = pattern_data(100000)},
                                               {.name = "next", .data = "n"}}));
  int progress = 0;
  recorder.reply = [&](int kind, const std::string &) -> int16_t {
    // The second progress message, after the first 32768-byte piece, is answered with 255.
    return (kind == common::ExtractProgress && ++progress == 2) ? 255 : 0;
  };
  // The run ends at once: error 255 reported once, the half-written file deleted and the next
  // entry never written.
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 255);
  EXPECT_EQ(recorder.codes(common::ErrorReport), (std::vector<int>{255}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "big"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "next"));
}

TEST_F(ExtractionRun, WriteFailureIsError50AndRemovesThePartialFile) {
  std::string archive = put_archive(build_zip({{.name = "big", .data = pattern_data(200000)}}));
  out_folder();
  // With writes limited to 50000 bytes, the 200000-byte entry can't be written in full.
  platform::set_write_limit(50000);
  int32_t result = extract(archive);
  // Cleared right after the run, so the checks and later tests write without the limit.
  platform::clear_write_faults();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Untorvik_GetLastError(), 50);
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "big"));
}

TEST_F(ExtractionRun, PrinterReceivesTheData) {
  std::string archive = put_archive(build_zip({{.name = "a", .data = "AAA"}, {.name = "b", .data = "BBB"}}));
  Untorvik_ArchiveName(archive.c_str());
  // Output goes to this file instead of a folder, so nothing is written beside the archive.
  Untorvik_ToPrinter((dir / "printer.out").string().c_str());
  EXPECT_EQ(Untorvik(), 2);
  // Every entry reaches the printer, one after the other.
  EXPECT_EQ(read_file(dir / "printer.out"), "AAABBB");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

}  // namespace
}  // namespace untorvik_test

namespace untorvik_test {
namespace {

TEST_F(ExtractionRun, SameNameTwiceInAFreshFolderStillAsks) {
  // The second entry meets the file the first one wrote, so the overwrite
  // question comes up; an entry differing only in letter case is another file.
  std::string archive = put_archive(build_zip({{.name = "new/a.txt", .data = "first"},
                                               {.name = "new/a.txt", .data = "second"},
                                               {.name = "new/A.TXT", .data = "third"}}));
  // Every overwrite prompt is answered with 2, keeping the file.
  recorder.reply = [](int kind, const std::string &) -> int16_t { return kind == common::OverwritePrompt ? 2 : 0; };
  Untorvik_RestoreStructure(1);
  // The first and third entries count; the answer keeps the second one out.
  EXPECT_EQ(extract(archive), 2);
  EXPECT_EQ(recorder.texts(common::OverwritePrompt).size(), 1u);
  EXPECT_EQ(read_file(dir / "out" / "new" / "a.txt"), "first");
  EXPECT_EQ(read_file(dir / "out" / "new" / "A.TXT"), "third");
}

TEST_F(ExtractionRun, UpdateActsLikeFreshen) {
  std::string archive = put_archive(build_zip({{.name = "f", .data = "archive", .date_time = 0x2E657380}}));
  out_folder();
  write_file(dir / "out" / "f", "disk");
  Untorvik_Update(1);
  // The file on disk was just written, later than the entry's date, so nothing is replaced and no
  // prompt is sent.
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(read_file(dir / "out" / "f"), "disk");
  EXPECT_TRUE(recorder.texts(common::OverwritePrompt).empty());
}

TEST_F(ExtractionRun, AbortFlagSetWhileMessagesArePumpedEndsTheRun) {
  platform::ScriptedUi ui;
  std::string archive = put_archive(build_zip({{.name = "a", .data = "1"}, {.name = "b", .data = "2"}}));
  int pumps = 0;
  ui.on_pump([&] {
    // The third message pump sets the abort flag mid-run.
    if (++pumps == 3) Untorvik_Abort(1);
  });
  extract(archive);
  EXPECT_EQ(Untorvik_GetLastError(), 255);
  // The run ends with error 255 before both entries are finished.
  EXPECT_LT(recorder.texts(common::EntryExtracted).size(), 2u);
}

TEST_F(ExtractionRun, AbortReplyToTheCommentEndsTheRun) {
  std::string archive = put_archive(build_zip({{.name = "a", .data = "1"}}, "comment"));
  // Replying 255 to the archive comment ends the run before any entry is written.
  recorder.reply = [](int kind, const std::string &) -> int16_t { return kind == common::ArchiveComment ? 255 : 0; };
  EXPECT_EQ(extract(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 255);
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "a"));
}

}  // namespace
}  // namespace untorvik_test

namespace untorvik_test {
namespace {

TEST_F(ExtractionRun, NeverWritesOverTheArchiveBeingRead) {
  // An entry named like the archive, extracted next to it with overwrite on.
  std::string zip = build_zip({{.name = "self.zip", .data = "would destroy the archive"},
                               {.name = "other.txt", .data = "fine"}});
  write_file(dir / "self.zip", zip);
  Untorvik_ArchiveName((dir / "self.zip").string().c_str());
  Untorvik_ExtractTo(dir.path().string().c_str());
  Untorvik_Overwrite(11);
  // self.zip is left out with warning 9 even under mode 11, and the archive keeps its bytes.
  EXPECT_EQ(Untorvik(), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{9}));
  EXPECT_EQ(read_file(dir / "self.zip"), zip);
  EXPECT_EQ(read_file(dir / "other.txt"), "fine");
}

TEST_F(ExtractionRun, PrinterNamingTheArchiveIsRefused) {
  std::string zip = build_zip({{.name = "a", .data = "AAA"}});
  std::string archive = put_archive(zip);
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_ToPrinter(archive.c_str());
  // Printer output naming the archive ends the run with nothing done and warning 9.
  EXPECT_EQ(Untorvik(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 9);
  EXPECT_EQ(read_file(archive), zip);
}

TEST_F(ExtractionRun, FolderInTheWayIsWarning9) {
  std::string archive = put_archive(build_zip({{.name = "sub", .data = "x"}, {.name = "ok", .data = "y"}}));
  std::filesystem::create_directories(dir / "out" / "sub");
  Untorvik_Overwrite(11);
  // A folder where the file "sub" should go is warning 9 even under mode 11; the next entry is
  // still written.
  EXPECT_EQ(extract(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{9}));
  EXPECT_EQ(read_file(dir / "out" / "ok"), "y");
}

}  // namespace
}  // namespace untorvik_test

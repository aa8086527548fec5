// Spanned sets on a removable drive: written by the compression library with
// the disks changed from the callback (or the message box), labelled, and
// read back by the decompression library across the same disks.
#include <gtest/gtest.h>

#include <random>

#include "platform/scripted_ui.h"
#include "removable_drive.h"
#include "spanned_set.h"

namespace spanned_test {
namespace {

// The Mersenne Twister is seeded, so each seed gives the same bytes on every run. Random bytes
// hardly compress, so they fill nearly their own size on a disk.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (auto &c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

// A phrase repeated with the running length appended compresses well. resize() trims the last
// repeat to the exact size asked for.
std::string text_bytes(std::size_t size) {
  std::string out;
  while (out.size() < size) out += "the quick brown fox jumps over the lazy dog " + std::to_string(out.size());
  out.resize(size);
  return out;
}

// Compares file maps by name, size and content without printing the bytes.
testing::AssertionResult same_files(const std::map<std::string, std::string> &got,
                                    const std::map<std::string, std::string> &want) {
  // Every problem is collected rather than stopping at the first, so one failure reports all
  // missing, differing and extra names. Sizes are shown, never the bytes.
  std::string problems;
  for (const auto &[name, data] : want) {
    auto it = got.find(name);
    if (it == got.end())
      problems += " missing " + name + ";";
    else if (it->second != data)
      problems += " " + name + " differs (" + std::to_string(it->second.size()) + " of " +
                  std::to_string(data.size()) + " bytes);";
  }
  // A second pass over got finds names that want does not have.
  for (const auto &[name, data] : got)
    if (!want.count(name)) problems += " extra " + name + ";";
  if (problems.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << problems;
}

class SpannedDisks : public RemovableDrive {
 protected:
  // Drive A: is the removable folder that RemovableDrive maps.
  const std::string archive = "A:\\set.zip";
  static constexpr uint32_t disk_size = 25000;

  // Three files whose compressed data fills about two and a half disks.
  std::map<std::string, std::string> make_files() {
    std::map<std::string, std::string> files{{"one.bin", random_bytes(30000, 1)},
                                             {"sub/two.txt", text_bytes(60000)},
                                             {"three.bin", random_bytes(25000, 3)}};
    for (const auto &[name, data] : files) make_file("src/" + name, data);
    return files;
  }

  // The same size is passed for both span sizes. The result is what Torvik() returns, which the
  // tests compare with the number of entries.
  int32_t write_set(uint32_t size = disk_size) {
    Torvik_ArchiveName(archive.c_str());
    // All of src is included recursively and stored relative to src, so entry names match the keys
    // of make_files, such as "sub/two.txt".
    Torvik_Include((lib(work() / "src") + "\\*.*").c_str());
    Torvik_Recurse(1);
    Torvik_SaveStructure(1);
    Torvik_SaveRelativeTo(lib(work() / "src").c_str());
    Torvik_Span(1);
    Torvik_SpanSizes(size, size);
    return Torvik();
  }

  // The user brings the first disk back to read the set.
  void start_reading_from_disk_one(unsigned last) {
    // change_disk answers a reader's request for disk 0 with last_disk.
    last_disk = last;
    // Whatever disk writing left in the drive goes to the shelf under its own number, and disk 1
    // comes back into the drive.
    eject(in_drive);
    insert(1);
  }

  int32_t extract_set() {
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_ExtractTo(lib(work() / "out").c_str());
    Untorvik_RestoreStructure(1);
    return Untorvik();
  }

  std::map<std::string, std::string> extracted() const {
    std::map<std::string, std::string> out;
    // An empty map when nothing was extracted, which same_files then reports as every file
    // missing.
    if (!fs::exists(work() / "out")) return out;
    for (auto &e : fs::recursive_directory_iterator(work() / "out"))
      if (e.is_regular_file()) out[fs::relative(e.path(), work() / "out").string()] = read_host(e.path());
    return out;
  }
};

TEST_F(SpannedDisks, ThreeDisksAreWrittenAndReadBackByteForByte) {
  auto files = make_files();
  // Three entries were written. The two disk-change requests below mean three disks: one request
  // after disk 1 fills and one after disk 2.
  EXPECT_EQ(write_set(), 3);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  auto requests = disk_requests(common::compression_library);
  ASSERT_EQ(requests, (std::vector<std::string>{"A:\\set.zip|1|", "A:\\set.zip|2|"}));
  auto set = volumes(3);
  // The first volume begins with the four-byte spanned-archive marker.
  EXPECT_EQ(set[0].substr(0, 4), std::string("PK\x07\x08", 4));
  for (unsigned d = 1; d <= 3; ++d) {
    // Every volume fits its disk, and each label ends in the disk number padded to three digits,
    // such as "TVBACK# 002".
    EXPECT_LE(set[d - 1].size(), disk_size) << "disk " << d;
    EXPECT_EQ(label(d), "TVBACK# 00" + std::to_string(d));
  }
  std::string error;
  // The volumes put together must read as one ordinary zip with the same files. No temporary files
  // may be left behind.
  ReadArchive joined = read_zip(joined_archive(set, &error));
  ASSERT_TRUE(joined.ok) << error << joined.error;
  EXPECT_TRUE(same_files(contents(joined), files));
  EXPECT_TRUE(temp_folder_empty());

  start_reading_from_disk_one(3);
  EXPECT_EQ(extract_set(), 3);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_TRUE(same_files(extracted(), files));
  // The first disk leads to the last, then the entries are read from disk 1 on.
  auto asked = disk_requests(common::decompression_library);
  // At least three requests are made: the last disk, then disk 1, and reading ends on disk 3.
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0], "A:\\set.zip|0|");
  EXPECT_EQ(asked[1], "A:\\set.zip|1|");
  EXPECT_EQ(asked.back(), "A:\\set.zip|3|");
}

TEST_F(SpannedDisks, ListingAndTestingReadTheSet) {
  auto files = make_files();
  ASSERT_EQ(write_set(), 3);
  // No disks are moved: after writing, disk 3 is still in the drive, so a request for disk 0 puts
  // disk 3 back into the drive.
  last_disk = 3;
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_View(1);
  EXPECT_EQ(Untorvik(), 3);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(texts_of(common::EntryListed).size(), 3u);

  Untorvik_ArchiveName(archive.c_str());
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), 3);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(texts_of(common::EntryTested).size(), 3u);
}

TEST_F(SpannedDisks, ACentralDirectoryOverSeveralDisksIsListedAndExtracted) {
  std::map<std::string, std::string> files;
  // Thirty long names make the central directory large. With 1500-byte disks it must spread over
  // more than one disk.
  for (int i = 0; i < 30; ++i) {
    std::string name = "a_long_name_that_makes_the_central_directory_larger_" + std::to_string(i) + ".txt";
    files[name] = text_bytes(300 + 10 * static_cast<std::size_t>(i));
    make_file("src/" + name, files[name]);
  }
  ASSERT_EQ(write_set(1500), 30);
  // Each compression request ends one full disk, and the last disk needs no request, so the count
  // of disks is requests + 1.
  unsigned disks = static_cast<unsigned>(disk_requests(common::compression_library).size()) + 1;
  SpannedLayout layout = spanned_layout(volumes(disks));
  ASSERT_TRUE(layout.ok) << layout.error;
  // With 5 disks, central_disk + 1 < 5 only allows central_disk up to 3.
  ASSERT_LT(layout.central_disk + 1u, disks) << "the central directory should start before the last disk";

  last_disk = disks;
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_View(1);
  EXPECT_EQ(Untorvik(), 30);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  start_reading_from_disk_one(disks);
  EXPECT_EQ(extract_set(), 30);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_TRUE(same_files(extracted(), files));
}

TEST_F(SpannedDisks, ASetOnOneDiskIsAnOrdinaryArchiveWithTheFirstLabel) {
  make_file("src/a.txt", "just one small file");
  EXPECT_EQ(write_set(), 1);
  // Everything fits on one disk, so no change is requested.
  EXPECT_TRUE(disk_requests(common::compression_library).empty());
  std::string bytes = volume(1);
  // A one-disk set starts with different bytes from the spanned marker and reads as an ordinary
  // zip.
  EXPECT_EQ(bytes.substr(0, 4), "PKtV");
  EXPECT_EQ(label(1), "TVBACK# 001");
  ReadArchive a = read_zip(bytes);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(contents(a)["a.txt"], "just one small file");
}

TEST_F(SpannedDisks, CompatibleLabelsAreWrittenAndAcceptedWhenReading) {
  auto files = make_files();
  // Writing is switched to compatible labels (PKBACK) and switched back before reading, so reading
  // with the default setting must still accept them.
  Torvik_KeepCompatible(0);
  EXPECT_EQ(write_set(), 3);
  Torvik_KeepCompatible(1);
  for (unsigned d = 1; d <= 3; ++d) EXPECT_EQ(label(d), "PKBACK# 00" + std::to_string(d));
  start_reading_from_disk_one(3);
  EXPECT_EQ(extract_set(), 3);
  EXPECT_TRUE(same_files(extracted(), files));
}

TEST_F(SpannedDisks, TheSameDiskLeftInTheDriveIsAskedForAgain) {
  auto files = make_files();
  int calls = 0;
  on_disk_change = [&](int library, const std::string &text) -> int16_t {
    // Because the disk is not changed, the writer asks again for the same number, which makes
    // requests 0 and 1 identical.
    if (++calls == 1) return 0;  // the user presses OK without changing the disk
    return change_disk(library, text);
  };
  EXPECT_EQ(write_set(), 3);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  auto requests = disk_requests(common::compression_library);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "A:\\set.zip|1|");
  EXPECT_EQ(requests[1], "A:\\set.zip|1|");
  EXPECT_EQ(requests[2], "A:\\set.zip|2|");
  ReadArchive joined = read_zip(joined_archive(volumes(3)));
  ASSERT_TRUE(joined.ok) << joined.error;
  EXPECT_TRUE(same_files(contents(joined), files));
}

TEST_F(SpannedDisks, CancelAtThePromptKeepsTheVolumesWrittenAndIsError255) {
  make_files();
  int calls = 0;
  on_disk_change = [&](int library, const std::string &text) -> int16_t {
    // The second request is cancelled. By then disk 1 is on the shelf and disk 2 is full in the
    // drive.
    if (++calls == 2) return 255;
    return change_disk(library, text);
  };
  write_set();
  EXPECT_EQ(Torvik_GetLastError(), 255);
  // Disk 1 is on the shelf, disk 2 (full, labelled) still in the drive.
  EXPECT_EQ(volume(1).substr(0, 4), std::string("PK\x07\x08", 4));
  EXPECT_EQ(label(1), "TVBACK# 001");
  // The cancelled disk 2 holds exactly disk_size bytes.
  EXPECT_EQ(volume(2).size(), disk_size);
  EXPECT_EQ(label(2), "TVBACK# 002");
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(SpannedDisks, WithoutACallbackTheMessageBoxAsksForTheDisk) {
  auto files = make_files();
  // Without a callback, the disk change goes through a message box. The on_box handler moves the
  // disks as a user would, and one OK is queued for each of the two changes.
  Torvik_InstallCallback(nullptr);
  platform::ScriptedUi ui;
  ui.on_box([&](const platform::ScriptedUi::BoxRecord &box) {
    // Only a prompt containing "#1." means disk 1; any other prompt is treated as disk 2.
    unsigned number = box.text.find("#1.") != std::string::npos ? 1 : 2;
    eject(number);
    insert(number + 1);
  });
  ui.queue_box_answer(platform::answer_ok);
  ui.queue_box_answer(platform::answer_ok);
  EXPECT_EQ(write_set(), 3);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text,
            "Please remove the current diskette and label it as disk #1. Insert a new diskette and press OK");
  EXPECT_EQ(ui.boxes()[0].caption, "Disk change");
  EXPECT_EQ(ui.boxes()[0].style & platform::box_buttons_mask, unsigned{platform::box_ok_cancel});
  ReadArchive joined = read_zip(joined_archive(volumes(3)));
  ASSERT_TRUE(joined.ok) << joined.error;
  EXPECT_TRUE(same_files(contents(joined), files));
}

TEST_F(SpannedDisks, WithNobodyToAskTheRunEndsWith255) {
  make_files();
  Torvik_InstallCallback(nullptr);  // the default provider cancels disk prompts
  write_set();
  EXPECT_EQ(Torvik_GetLastError(), 255);
  EXPECT_EQ(label(1), "TVBACK# 001");
}

TEST_F(SpannedDisks, AFullDiskEndsTheVolumeWhereItsBytesEnded) {
  // One stored entry: the marker and the temporary archive's writes pass,
  // then 20,000 bytes of the copy fit on the disk and the rest does not.
  std::string data = random_bytes(50000, 9);
  make_file("src/big.bin", data);
  // 2·(30 + 7) + 50000 = 50074, so the limit below is 4 + 50074 + 20000 = 70078 bytes of writes
  // before the disk counts as full.
  const int64_t temporary_writes = 2 * (30 + 7) + 50000;
  platform::set_write_limit(4 + temporary_writes + 20000);
  on_disk_change = [&](int library, const std::string &text) -> int16_t {
    // Faults are cleared before the change, so the next disk takes the rest of the entry.
    platform::clear_write_faults();  // the new disk has room
    return change_disk(library, text);
  };
  // Level 0 stores the data, so written sizes equal the data's size.
  Torvik_SetCompressionLevel(0);
  EXPECT_EQ(write_set(0), 1);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(volume(1).size(), 4u + 20000);
  ReadArchive joined = read_zip(joined_archive(volumes(2)));
  ASSERT_TRUE(joined.ok) << joined.error;
  EXPECT_EQ(contents(joined)["big.bin"], data);
}

TEST_F(SpannedDisks, AWrongDiskIsAskedForAgainWhenReading) {
  auto files = make_files();
  ASSERT_EQ(write_set(), 3);
  start_reading_from_disk_one(3);
  bool fooled = false;
  on_disk_change = [&](int library, const std::string &text) -> int16_t {
    // The first request for disk 2 is answered without a change. The reader must notice that disk
    // 1 is still in the drive and ask again, so "|2|" appears twice.
    if (!fooled && fields(text).at(1) == "2") {
      fooled = true;  // disk 1 stays in: its label is not disk 2's
      return 0;
    }
    return change_disk(library, text);
  };
  EXPECT_EQ(extract_set(), 3);
  EXPECT_TRUE(same_files(extracted(), files));
  auto asked = disk_requests(common::decompression_library);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "A:\\set.zip|2|"), 2);
}

TEST_F(SpannedDisks, CancelWhileReadingIsError255AndRemovesThePartialFile) {
  make_files();
  ASSERT_EQ(write_set(), 3);
  start_reading_from_disk_one(3);
  on_disk_change = [&](int library, const std::string &text) -> int16_t {
    // The first entry runs from disk 1 onto disk 2: stop there.
    if (fields(text).at(1) == "2") return 255;
    return change_disk(library, text);
  };
  extract_set();
  EXPECT_EQ(Untorvik_GetLastError(), 255);
  // After the cancel, no regular file may remain anywhere under out.
  for (auto &e : fs::recursive_directory_iterator(work() / "out"))
    EXPECT_FALSE(e.is_regular_file()) << e.path();
}

TEST_F(SpannedDisks, WithoutACallbackTheReaderAsksByMessageBox) {
  auto files = make_files();
  ASSERT_EQ(write_set(), 3);
  start_reading_from_disk_one(3);
  Untorvik_InstallCallback(nullptr);
  platform::ScriptedUi ui;
  ui.on_box([&](const platform::ScriptedUi::BoxRecord &box) {
    // A prompt without "#n," (the one asking for the LAST disk) falls back to 3.
    unsigned wanted = 3;
    for (unsigned n = 1; n <= 3; ++n)
      if (box.text.find("#" + std::to_string(n) + ",") != std::string::npos) wanted = n;
    // Whatever is in the drive is shelved first, so the drive is empty when the wanted disk goes
    // in.
    if (in_drive != 0) eject(in_drive);
    insert(wanted);
  });
  // Four OK answers are queued; the test checks only that at least two boxes appeared and what the
  // first two said.
  for (int i = 0; i < 4; ++i) ui.queue_box_answer(platform::answer_ok);
  EXPECT_EQ(extract_set(), 3);
  EXPECT_TRUE(same_files(extracted(), files));
  ASSERT_GE(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text,
            "Please insert the LAST disk of this multi-disk archive, then click OK to continue");
  EXPECT_EQ(ui.boxes()[1].text, "Please insert disk #1, then click OK to continue");
  EXPECT_EQ(ui.boxes()[1].caption, "Disk change");
}

}  // namespace
}  // namespace spanned_test

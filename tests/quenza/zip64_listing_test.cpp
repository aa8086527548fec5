// Quenza listing an archive beyond the classic format's limits with the real
// decompression library: more than 65,535 entries behind a ZIP64 end record,
// one of them 5 GiB by its ZIP64 block. Every entry gets its row and the size
// shows in full.
#include <gtest/gtest.h>

#include "quenza_test_support.h"

// The sanitizer build's leak checker options for this program are set in
// real_archive_test.cpp, which shares it.

namespace quenza {
namespace {

using testing::TempFolder;
using testing::write_file;

void put(std::string &s, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// `count` stored one-byte entries "e<i>"; the first claims 5 GiB in its
// central record's ZIP64 block (the listing only reads the records).
std::string many_entries_archive(int count) {
  std::string body, central;
  const uint32_t crc_of_x = 0x8CDC1683;  // CRC-32 of "x"
  for (int i = 0; i < count; ++i) {
    const std::string name = "e" + std::to_string(i);
    const uint64_t offset = body.size();
    put(body, 0x04034B50, 4);
    put(body, 20, 2);
    put(body, 0, 2);
    put(body, 0, 2);
    put(body, 0x5A8B7000, 4);
    put(body, crc_of_x, 4);
    put(body, 1, 4);
    put(body, 1, 4);
    put(body, name.size(), 2);
    put(body, 0, 2);
    body += name + "x";
    std::string extra;
    if (i == 0) {
      put(extra, 0x0001, 2);
      put(extra, 8, 2);
      put(extra, uint64_t{5} << 30, 8);
    }
    put(central, 0x02014B50, 4);
    put(central, 45, 2);
    put(central, i == 0 ? 45 : 20, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0x5A8B7000, 4);
    put(central, crc_of_x, 4);
    put(central, 1, 4);
    put(central, i == 0 ? 0xFFFFFFFF : 1, 4);
    put(central, name.size(), 2);
    put(central, extra.size(), 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0x20, 4);
    put(central, offset, 4);
    central += name + extra;
  }
  std::string out = body + central;
  put(out, 0x06064B50, 4);
  put(out, 44, 8);
  put(out, 45, 2);
  put(out, 45, 2);
  put(out, 0, 4);
  put(out, 0, 4);
  put(out, count, 8);
  put(out, count, 8);
  put(out, central.size(), 8);
  put(out, body.size(), 8);
  put(out, 0x07064B50, 4);
  put(out, 0, 4);
  put(out, body.size() + central.size(), 8);
  put(out, 1, 4);
  put(out, 0x06054B50, 4);
  put(out, 0, 4);
  put(out, 0xFFFF, 2);
  put(out, 0xFFFF, 2);
  put(out, 0xFFFFFFFF, 4);
  put(out, 0xFFFFFFFF, 4);
  put(out, 0, 2);
  return out;
}

TEST(Zip64Listing, MoreThan65535EntriesGetARowEachAndSizesPast4GiBShowInFull) {
  set_library_files(torvik_library_file, untorvik_library_file);
  if (!library_function_available(true, "Untorvik")) GTEST_SKIP() << "libuntorvik32.so without Untorvik yet";
  TempFolder temp;
  HeadlessToolkit toolkit;
  FrmMain main{toolkit};
  ASSERT_TRUE(main.load(""));
  constexpr int count = 65537;
  const std::string archive = temp.file("many.zip");
  write_file(archive, many_entries_archive(count));
  FileDialogResult chosen;
  chosen.files = {archive};
  chosen.title = "many.zip";
  toolkit.dialog_answers.push_back(chosen);
  toolkit.click_menu("mnuFileOpen");
  Grid &grid = toolkit.grid();
  // The header row and the blank row, then one row per entry.
  ASSERT_EQ(grid.rows(), count + 2);
  EXPECT_EQ(grid.text(2, 2), "e0");
  EXPECT_EQ(grid.text(2, 5), "5368709120");
  EXPECT_EQ(grid.text(count + 1, 2), "e65536");
  EXPECT_EQ(grid.text(count + 1, 5), "1");
  EXPECT_TRUE(toolkit.boxes.empty());
}

}  // namespace
}  // namespace quenza

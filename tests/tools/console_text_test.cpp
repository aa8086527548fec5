// What the commands show on a terminal: progress lines fitted to its width,
// and library paths in the form the user typed them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "progress_line.h"
#include "shown_paths.h"

namespace console_text {
namespace {

// True when `text` is whole UTF-8: no sequence cut at either end.
bool whole_utf8(const std::string &text) {
  // Gets each sequence's length from its lead byte's high bits: 0xxxxxxx is one byte, 110xxxxx
  // two, 1110xxxx three, 11110xxx four. Any other lead byte gives length 0 and fails, such as a
  // continuation byte 10xxxxxx left at the front by a cut.
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence that would run past the end means the text was cut inside a character.
    if (length == 0 || i + length > text.size()) return false;
    // Every byte after the lead must be a continuation byte 10xxxxxx, otherwise the sequence is
    // broken.
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The count text is 27 bytes long, and every fitted line must keep it whole at its end when the
// width allows.
const std::string after = ", 100% done. (7920 of 8345)";

TEST(ProgressLine, AShortLineIsLeftAlone) {
  // Width 120 has room for the whole line, so it comes back as prefix + name + after with nothing
  // cut.
  EXPECT_EQ(fit_progress_line("Zipping ", "tree/a.txt", after, 120), "Zipping tree/a.txt" + after);
}

struct WidthCase {
  int width;
  std::string name;
  std::string kept_end;  // what the line must end with before `after`
};

class ProgressLineWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(ProgressLineWidth, ALongNameIsShortenedInTheMiddleKeepingTheCountAndTheFileName) {
  const WidthCase &c = GetParam();
  std::string line = fit_progress_line("Zipping ", c.name, after, c.width);
  // A fitted line is held to width - 1 bytes, so one column of the width is never filled.
  EXPECT_LE(line.size(), static_cast<std::size_t>(c.width - 1)) << line;
  EXPECT_EQ(line.rfind("Zipping ", 0), 0u) << line;
  EXPECT_NE(line.find("..."), std::string::npos) << line;
  // kept_end is the part of the name's tail that survives at that width. It is checked together
  // with `after`, so the name's tail must sit directly before the count.
  EXPECT_TRUE(line.ends_with(c.kept_end + after)) << line;
  EXPECT_TRUE(whole_utf8(line)) << line;
}

const std::string deep = "tree/usr/share/doc/some-package-with-a-long-name/examples/more/BUILD";
const std::string accents = "d\xC3\xA9j\xC3\xA0/\xC3\xA9t\xC3\xA9/\xE6\x96\x87\xE5\xAD\x97/\xE6\x96\x87\xE5\xAD\x97\xE6\x96"
                            "\x87\xE5\xAD\x97\xE6\x96\x87\xE5\xAD\x97/r\xC3\xA9sum\xC3\xA9.txt";

// The narrower the width, the less of the name's end is kept: deep loses the slash at 50, and
// accents keeps nothing after the "..." at 48.
INSTANTIATE_TEST_SUITE_P(Widths, ProgressLineWidth,
                         testing::Values(WidthCase{80, deep, "/BUILD"}, WidthCase{60, deep, "/BUILD"},
                                         WidthCase{50, deep, "BUILD"}, WidthCase{60, accents, ".txt"},
                                         WidthCase{53, accents, "txt"}, WidthCase{48, accents, ""}));

TEST(ProgressLine, OnANarrowTerminalTheCountStaysVisible) {
  for (int width : {2, 10, 20, 30}) {
    std::string line = fit_progress_line("Zipping ", deep, after, width);
    // Even below the room for the prefix, "..." and the count, the line is exactly width - 1
    // bytes. At width 30 it is 29 bytes that end with the whole 27-byte count. At width 20 it is
    // the last 19 bytes of the count.
    EXPECT_EQ(line.size(), static_cast<std::size_t>(width - 1));
    EXPECT_TRUE(after.ends_with(line) || line.ends_with(after)) << line;
  }
  // Widths 1 and 0 leave no column to fill, so the line is empty.
  EXPECT_EQ(fit_progress_line("Zipping ", deep, after, 1), "");
  EXPECT_EQ(fit_progress_line("Zipping ", deep, after, 0), "");
}

class ShownPath : public testing::Test {
 protected:
  // TORVIK_DRIVES is cleared before and after each test, so neither the caller's environment nor
  // the setenv below reaches another test.
  void SetUp() override { unsetenv("TORVIK_DRIVES"); }
  void TearDown() override { unsetenv("TORVIK_DRIVES"); }
};

TEST_F(ShownPath, StoredNamesGetSlashes) { EXPECT_EQ(shown_path("docs\\notes\\readme.txt"), "docs/notes/readme.txt"); }

TEST_F(ShownPath, DrivesBecomeTheirFoldersAndTheWorkingFolderIsLeftOut) {
  std::string here = std::filesystem::current_path().string();
  // The path is made from the working folder itself, so shown_path must strip exactly that folder.
  auto below = platform::to_library_path(here + "/out/a.txt");
  ASSERT_TRUE(below);
  // When the working folder is "/", only the root is stripped and the leading slash stays.
  EXPECT_EQ(shown_path(*below), here == "/" ? "/out/a.txt" : "out/a.txt");
  // With no TORVIK_DRIVES set, drive C: shows as the root: C:\elsewhere\b.txt becomes
  // /elsewhere/b.txt.
  EXPECT_EQ(shown_path("C:\\elsewhere\\b.txt"), "/elsewhere/b.txt");
  // "D=/srv/data" maps drive D to that folder, so D:\x\y.txt shows below /srv/data.
  setenv("TORVIK_DRIVES", "D=/srv/data", 1);
  EXPECT_EQ(shown_path("D:\\x\\y.txt"), "/srv/data/x/y.txt");
  // A letter without a drive is left as the library gave it.
  EXPECT_EQ(shown_path("Q:\\x"), "Q:/x");
}

}  // namespace
}  // namespace console_text

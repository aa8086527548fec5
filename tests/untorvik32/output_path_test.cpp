// prepare_output_path over a table of stored names: the character rules,
// folder entries, the name part without restore structure, and the names
// that would leave the destination folder.
#include "extraction_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: destination folder, stored name, whether structure is restored, the expected result
// code and the expected path.
struct PathCase {
  const char *folder;
  const char *stored;
  bool restore_structure;
  int16_t result;
  const char *path;  // checked when the result is not "invalid"
};

class OutputPathTable : public testing::TestWithParam<PathCase> {};

TEST_P(OutputPathTable, FormsTheDocumentedPath) {
  const auto &c = GetParam();
  std::string path;
  int16_t result = untorvik32::prepare_output_path(c.folder, c.stored, c.restore_structure, path);
  EXPECT_EQ(result, c.result) << c.stored;
  if (c.result != untorvik32::output_path_invalid) {
    EXPECT_EQ(path, c.path) << c.stored;
  }
}

using untorvik32::output_path_folder;
using untorvik32::output_path_invalid;
using untorvik32::output_path_ready;

// Without restore structure only the last component is kept; a leading backslash is dropped; each
// of ? * tab 0x01 : " < > | becomes '_', while UTF-8 bytes and spaces stay.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputPathTable,
    testing::Values(PathCase{"D:\\out\\", "docs\\a.txt", false, output_path_ready, "D:\\out\\a.txt"},
                    PathCase{"D:\\out\\", "docs\\a.txt", true, output_path_ready, "D:\\out\\docs\\a.txt"},
                    PathCase{"D:\\out\\", "\\a.txt", true, output_path_ready, "D:\\out\\a.txt"},
                    PathCase{"D:\\out\\", "a?b*c.txt", false, output_path_ready, "D:\\out\\a_b_c.txt"},
                    PathCase{"D:\\out\\", "a\tb\x01.txt", false, output_path_ready, "D:\\out\\a_b_.txt"},
                    PathCase{"D:\\out\\", "a:b.txt", false, output_path_ready, "D:\\out\\a_b.txt"},
                    PathCase{"D:\\out\\", "q\"<>|.txt", false, output_path_ready, "D:\\out\\q____.txt"},
                    PathCase{"D:\\out\\", "caf\xc3\xa9.txt", false, output_path_ready, "D:\\out\\caf\xc3\xa9.txt"},
                    PathCase{"D:\\out\\", "sp ace.txt", false, output_path_ready, "D:\\out\\sp ace.txt"}));

// A name ending in a backslash, a lone backslash or an empty name yields output_path_folder;
// without structure the folder part is dropped and the path is the destination itself.
INSTANTIATE_TEST_SUITE_P(
    Folders, OutputPathTable,
    testing::Values(PathCase{"D:\\out\\", "docs\\", true, output_path_folder, "D:\\out\\docs\\"},
                    PathCase{"D:\\out\\", "docs\\", false, output_path_folder, "D:\\out\\"},
                    PathCase{"D:\\out\\", "\\", true, output_path_folder, "D:\\out\\"},
                    PathCase{"D:\\out\\", "", true, output_path_folder, "D:\\out\\"}));

// ".." components that climb above the destination, even with structure off, a leading double
// backslash, and a drive-letter name or ".." with no destination are all invalid.
INSTANTIATE_TEST_SUITE_P(
    LeavingTheFolder, OutputPathTable,
    testing::Values(PathCase{"D:\\out\\", "..\\evil.txt", true, output_path_invalid, ""},
                    PathCase{"D:\\out\\", "a\\..\\..\\evil.txt", true, output_path_invalid, ""},
                    PathCase{"D:\\out\\", "..", false, output_path_invalid, ""},
                    PathCase{"D:\\out\\", "a\\..", false, output_path_invalid, ""},
                    PathCase{"D:\\out\\", "\\\\server\\x", true, output_path_invalid, ""},
                    PathCase{"", "C:\\etc\\passwd", true, output_path_invalid, ""},
                    PathCase{"", "..\\x", true, output_path_invalid, ""}));

// "D:\out\" plus 1000 characters is 1007 and accepted; 31 more characters, 30 'f' and a backslash,
// make 1038 and are refused, so the limit lies between those lengths.
TEST(OutputPath, RefusesPathsLongerThanTheNameBuffer) {
  std::string path;
  std::string name(1000, 'n');
  EXPECT_EQ(untorvik32::prepare_output_path("D:\\out\\", name, false, path), output_path_ready);
  EXPECT_EQ(untorvik32::prepare_output_path("D:\\out\\" + std::string(30, 'f') + "\\", name, false, path),
            output_path_invalid);
}

// ".." counts only as a whole component: "a..b" and "c.." pass through unchanged.
TEST(OutputPath, DotDotInsideANameIsNotAComponent) {
  std::string path;
  EXPECT_EQ(untorvik32::prepare_output_path("D:\\out\\", "a..b\\c..", true, path), output_path_ready);
  EXPECT_EQ(path, "D:\\out\\a..b\\c..");
}

}  // namespace

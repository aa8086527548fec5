// The message table: identifiers from library, kind and code, the texts of
// both libraries' errors and warnings, and the text for codes without a row.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "message_table/message_table.h"

namespace message_table {
namespace {

using MessageCase = std::tuple<int, bool, int, std::string>;
// Each case gives the library, whether the code is a warning, the code and the expected text; an
// empty text marks a code that has no row in the table.
class MessageTextTest : public ::testing::TestWithParam<MessageCase> {};

// MessageText looked up through the combined identifier must give the row's text, or an empty
// string where there is no row; explain_code gives the same text but puts missing_message_text in
// place of the empty one.
TEST_P(MessageTextTest, LooksUpTheLibrarysCode) {
  const auto &[library, warning, code, text] = GetParam();
  EXPECT_EQ(MessageText(message_identifier(library, warning, code)), text);
  EXPECT_EQ(explain_code(library, warning, code), text.empty() ? missing_message_text : text);
}

// The same number means different things per library and kind: library 0 error 13 and library 1
// error 9 are both about a missing list file or archive. The last three cases have no row, and
// code 0 is one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTextTest,
    ::testing::Values(MessageCase{0, false, 13, "Cannot locate list file/ZIP archive or it is empty"},
                      MessageCase{0, true, 2, "Cannot open specified file for compressing"},
                      MessageCase{1, false, 9, "Cannot locate ZIP file / list file or it is empty"},
                      MessageCase{1, true, 14, "File is encryped (WRONG PASSWORD!)"},
                      MessageCase{1, false, 101, "File is multi-disk archive (not supported)"},
                      MessageCase{0, false, 16, "Illegal combination of function calls"},
                      MessageCase{0, false, 27, "Non-removable drive specified for disk-spanning"},
                      MessageCase{0, true, 50, "File left as specified - would be truncated if FIXED"},
                      MessageCase{1, false, 255, "User aborted processing"},
                      MessageCase{1, true, 26, "The ZIP file has at least 1 error"},
                      MessageCase{0, false, 3, ""}, MessageCase{1, false, 5, ""}, MessageCase{0, false, 0, ""}));

// The identifier is 2000 per library plus 1000 for a warning plus the code, e.g. library 1,
// warning, code 7 gives 2000 + 1000 + 7 = 3007.
TEST(MessageIdentifier, AddsTwoThousandPerLibraryAndOneThousandForWarnings) {
  EXPECT_EQ(message_identifier(0, false, 7), 7);
  EXPECT_EQ(message_identifier(0, true, 7), 1007);
  EXPECT_EQ(message_identifier(1, false, 7), 2007);
  EXPECT_EQ(message_identifier(1, true, 7), 3007);
}

}  // namespace
}  // namespace message_table

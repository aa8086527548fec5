// The message table: the sentence shown for each library error and warning
// code, keyed by code + 2000 x library + 1000 for a warning. The archive
// manager, both commands and the self-extractor explain codes with it.
#pragma once

#include <string>

namespace message_table {

// The identifier of a library's report: code, plus 2000 for the decompression
// library (library 1), plus 1000 for a warning.
int message_identifier(int library, bool warning, int code);

// The text of an identifier; the empty text when the table has no row for it.
std::string MessageText(int identifier);

// What is shown for an identifier without a row.
inline constexpr const char *missing_message_text = "No description is available for this code";

// The text explaining `code` of `library` (0 compression, 1 decompression):
// the table's row, or missing_message_text when it has none.
std::string explain_code(int library, bool warning, int code);

}  // namespace message_table

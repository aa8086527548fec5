// The application's message table: the sentence shown for each library error
// and warning code, keyed by code + 2000 x library + 1000 for a warning.
#pragma once

#include <string>

namespace quenza {

// The identifier of a library's report: code, plus 2000 for the decompression
// library, plus 1000 for a warning.
int message_identifier(int library, bool warning, int code);

// The text of an identifier; the empty text when the table has no row for it.
std::string MessageText(int identifier);

// What a box shows for an identifier without a row.
inline constexpr const char *missing_message_text = "No description is available for this code";

}  // namespace quenza

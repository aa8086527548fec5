// A progress line for a terminal: the text before a name, the name and the
// text after it, kept within the terminal's width so that the line never
// wraps (a wrapped line is not overwritten by the next one, and the screen
// fills with fragments).
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace console_text {

// `before` + `name` + `after` in at most `width` - 1 bytes (the last column
// is left free: writing there makes some terminals wrap). A long name is
// shortened in the middle to "..." keeping its end (the file name) where it
// can; when even that does not fit, the line keeps its end, where the count
// stands. Multi-byte UTF-8 characters are never cut; every byte counts as one
// column, so a line of them is at most too short, never too long.
std::string fit_progress_line(std::string_view before, std::string_view name, std::string_view after, int width);

// The width in columns of the terminal on `stream`; else COLUMNS; else 80.
int terminal_width(platform::StandardStream stream);

}  // namespace console_text

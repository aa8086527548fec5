// Hidden input: a password typed at a terminal without being shown, for the
// commands and the self-extractor alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads one line of standard input, without its line end (a "\r" before it
// is dropped too). When standard input is a terminal, its echo goes off
// before `prompt` is written to standard error, so nothing typed after the
// prompt is shown, and the terminal gets its mode back on every way out: the
// line, the end of input, an exception, and an interruption (SIGINT, SIGTERM,
// SIGHUP), which then ends the process as it would have anyway. nullopt when
// the input ends before a character is read. Later lines stay for readers of
// standard input (C stdio or std::cin synchronised with it).
std::optional<std::string> read_hidden_line(std::string_view prompt);

}  // namespace platform

// Reading the password line, with terminal echo off while it is typed.
#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace password_input {

std::optional<std::string> read_password_line(const char *prompt) {
  std::string line;
  bool ok;
  termios saved{};
  // The prompt is shown and echo is switched off only when standard input is a terminal whose
  // modes can be read. Piped input is read as it is, without a prompt.
  if (isatty(0) && tcgetattr(0, &saved) == 0) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before the switch. The saved modes are restored right
    // after the read, whether or not it succeeded.
    tcsetattr(0, TCSAFLUSH, &quiet);
    ok = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(0, TCSAFLUSH, &saved);
    // The Enter key was not echoed, so the cursor is moved to a new line by hand.
    std::fputc('\n', stderr);
  } else {
    ok = static_cast<bool>(std::getline(std::cin, line));
  }
  if (!ok) return std::nullopt;
  // Drops the '\r' of a CRLF line end, so input from such files gives the same password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace password_input

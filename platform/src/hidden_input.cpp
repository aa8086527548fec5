// Hidden input on POSIX: echo off through the terminal's mode for the length
// of one line, and the saved mode put back on every way out, signals included.
#include "platform/hidden_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "interruption_steps.h"

namespace platform {
namespace {

// One line from the C library's standard input, which std::cin shares, so
// that the line is taken from whatever the other readers left.
std::optional<std::string> read_input_line(bool &line_end) {
  std::string line;
  bool any = false;
  line_end = false;
  int c;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') {
      line_end = true;
      break;
    }
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void restore_mode(const void *context) { tcsetattr(STDIN_FILENO, TCSANOW, static_cast<const termios *>(context)); }

// Echo off while it lives. The saved mode is registered before echo goes off,
// so an interruption at any moment finds the mode to put back.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    registration_ = interruption_steps::add(restore_mode, &saved_);
    termios hidden = saved_;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The Return key still moves to the next line.
    hidden.c_lflag |= ECHONL;
    // What was typed before the prompt is dropped rather than taken.
    changed_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
  }

  ~EchoOff() {
    // Lines typed ahead stay for the next reader.
    if (changed_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    interruption_steps::remove(registration_);
  }

  EchoOff(const EchoOff &) = delete;
  EchoOff &operator=(const EchoOff &) = delete;

 private:
  termios saved_{};
  bool changed_ = false;
  int registration_ = -1;
};

}  // namespace

std::optional<std::string> read_hidden_line(std::string_view prompt) {
  bool line_end = false;
  if (!isatty(STDIN_FILENO)) return read_input_line(line_end);
  std::optional<std::string> line;
  {
    EchoOff hidden;
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
    line = read_input_line(line_end);
  }
  // Without a Return (the input ended) the terminal did not move on.
  if (!line_end) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  return line;
}

}  // namespace platform

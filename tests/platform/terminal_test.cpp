// Tests of the standard streams' terminals: a child process on a
// pseudo-terminal of a known width, and one whose streams are files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <ostream>
#include <string>

#include "platform/terminal.h"

namespace {

using platform::StandardStream;

// What a child process finds about its standard streams: "1" or "0" for
// input, output and error being terminals, then the width of each.
std::string report() {
  std::string text;
  for (StandardStream s : {StandardStream::input, StandardStream::output, StandardStream::error})
    text += platform::is_terminal(s) ? "1 " : "0 ";
  for (StandardStream s : {StandardStream::input, StandardStream::output, StandardStream::error})
    text += std::to_string(platform::terminal_columns(s)) + " ";
  return text;
}

// Runs report() in a child whose standard streams `prepare` sets up; the
// report, read through a pipe.
template <typename Prepare>
std::string report_of_child(Prepare prepare) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (!prepare()) _exit(1);
    std::string text = report();
    ssize_t ignored = write(channel[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return text;
}

// Which standard streams stay on a terminal 97 columns wide; the others are
// /dev/null.
struct StreamsCase {
  bool input, output, error;
  const char *expected;
};

void PrintTo(const StreamsCase &c, std::ostream *out) { *out << c.expected; }

class TerminalStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(TerminalStreams, EachStreamIsSeenOnItsOwn) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 97;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const StreamsCase c = GetParam();
  std::string text = report_of_child([&] {
    close(master);
    if (login_tty(slave) != 0) return false;
    int null = open("/dev/null", O_RDWR);
    if (null < 0) return false;
    return (c.input || dup2(null, 0) == 0) && (c.output || dup2(null, 1) == 1) && (c.error || dup2(null, 2) == 2);
  });
  close(slave);
  close(master);
  EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalStreams,
                         testing::Values(StreamsCase{true, true, true, "1 1 1 97 97 97 "},
                                         StreamsCase{false, true, false, "0 1 0 0 97 0 "},
                                         StreamsCase{true, false, true, "1 0 1 97 0 97 "},
                                         StreamsCase{false, false, false, "0 0 0 0 0 0 "}));

}  // namespace

// One program running on a pseudo-terminal, driven like a person would: it
// reads what the program writes, types lines and control characters, sends
// signals and reads the terminal's mode, as the shell that shares the
// terminal would find it after the program has gone.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace terminal_session {

class TerminalSession {
 public:
  // Starts `argv` (argv[0] a path) in `folder` on a new pseudo-terminal,
  // without a drive mapping and with `temp` as its temporary folder.
  TerminalSession(const std::filesystem::path &folder, const std::filesystem::path &temp,
                  std::vector<std::string> argv) {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    termios mode{};
    if (tcgetattr(master_, &mode) == 0) initial_modes_ = mode.c_lflag;
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(119);
      if (chdir(folder.c_str()) != 0) _exit(120);
      unsetenv("TORVIK_DRIVES");
      setenv("TMPDIR", temp.c_str(), 1);
      std::vector<char *> args;
      for (auto &a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(121);
    }
    close(slave);
  }

  ~TerminalSession() {
    if (child_ > 0 && !finished_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  TerminalSession(const TerminalSession &) = delete;
  TerminalSession &operator=(const TerminalSession &) = delete;

  bool started() const { return child_ > 0; }

  // Reads until `text` has appeared in the output (true) or 10 s passed.
  bool expect(const std::string &text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, searched_) == std::string::npos) {
      if (!read_some(deadline)) return false;
    }
    searched_ = output_.find(text, searched_) + text.size();
    return true;
  }

  // Types `line` and the Return key.
  void type(const std::string &line) { press(line + "\r"); }

  // Types `keys` as they are (control characters included: "\x03" is Ctrl-C,
  // which the terminal turns into SIGINT for the program).
  void press(const std::string &keys) {
    ssize_t ignored = write(master_, keys.data(), keys.size());
    (void)ignored;
  }

  void send_signal(int signal_number) { kill(child_, signal_number); }

  // The terminal's local modes before the program started.
  std::optional<tcflag_t> initial_local_modes() const { return initial_modes_; }

  // The terminal's local modes (ECHO, ICANON, ...) now; nullopt when they
  // cannot be read. The master side reports the mode of the program's side.
  std::optional<tcflag_t> local_modes() const {
    termios mode{};
    if (tcgetattr(master_, &mode) != 0) return std::nullopt;
    return mode.c_lflag;
  }

  // Waits up to 10 s until the program has turned echo off (true).
  bool wait_for_hidden_input() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      auto modes = local_modes();
      if (modes && !(*modes & ECHO)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Reads to the end and returns the exit status (-1 when it did not end
  // normally).
  int finish() {
    int status = wait_for_end();
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The signal that ended the program; 0 when it ended otherwise, -1 when it
  // did not end.
  int finish_by_signal() {
    int status = wait_for_end();
    if (status == -1) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  const std::string &output() const { return output_; }

 private:
  // Reads to the end of the output and reaps the program, within 20 s; its
  // raw wait status, -1 when it did not end in time (the destructor kills it).
  int wait_for_end() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read_some(deadline)) {
    }
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      pid_t ended = waitpid(child_, &status, WNOHANG);
      if (ended == child_) {
        finished_ = true;
        return status;
      }
      if (ended < 0) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  bool read_some(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program ended (EIO on Linux)
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool finished_ = false;
  std::string output_;
  std::size_t searched_ = 0;
  std::optional<tcflag_t> initial_modes_;
};

}  // namespace terminal_session

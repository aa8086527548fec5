// Programs on POSIX: /proc/self/exe for the running one, fork and execvp for
// another, with a pipe that reports a failed start to the caller.
#include "platform/programs.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host_files.h"

namespace platform {

std::optional<std::string> own_program_file() {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size() - 1) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  // A deleted file shows as "PATH (deleted)", which names nothing.
  if (!is_host_regular_file(path)) return std::nullopt;
  return path;
}

int run_program(const std::string &folder, const std::vector<std::string> &argv, std::string &failure) {
  if (argv.empty() || argv[0].empty()) {
    failure = std::strerror(ENOENT);
    return -1;
  }
  std::vector<std::string> parts = argv;
  std::vector<char *> pointers;
  for (auto &p : parts) pointers.push_back(p.data());
  pointers.push_back(nullptr);

  // The child reports a failed start through a pipe closed on a good exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    failure = std::strerror(errno);
    return -1;
  }
  // Buffered output written before the start comes before the program's.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    failure = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) {
    close(report[0]);
    int error = 0;
    if (chdir(folder.c_str()) != 0) {
      error = errno;
    } else {
      execvp(pointers[0], pointers.data());
      error = errno;
    }
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof error)) {
    failure = std::strerror(error);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform

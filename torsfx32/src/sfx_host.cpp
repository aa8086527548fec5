// POSIX services of the self-extractor: /proc/self/exe, terminal modes for
// hidden input, a temporary symbolic link, and fork/exec without a shell.
#include "sfx_host.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace torsfx32 {
namespace {

// The terminal mode to restore when the password prompt is interrupted.
struct termios saved_mode;
volatile sig_atomic_t mode_saved = 0;

void restore_and_reraise(int signal_number) {
  if (mode_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

bool is_regular_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<std::string> own_file() {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size() - 1) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  // A deleted file shows as "PATH (deleted)", which names nothing.
  if (!is_regular_file(path)) return std::nullopt;
  return path;
}

std::optional<std::vector<unsigned char>> read_file_tail(const std::string &path, std::size_t count) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::optional<std::vector<unsigned char>> out;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    auto size = static_cast<std::size_t>(info.st_size);
    std::size_t n = size < count ? size : count;
    std::vector<unsigned char> bytes(n);
    std::size_t done = 0;
    while (done < n) {
      ssize_t got = pread(fd, bytes.data() + done, n - done, static_cast<off_t>(size - n + done));
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    if (done == n) out = std::move(bytes);
  }
  close(fd);
  return out;
}

bool at_terminal() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

std::optional<std::string> read_line() {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  return line;
}

std::optional<std::string> read_password(const std::string &prompt) {
  if (!isatty(STDIN_FILENO)) return read_line();
  // Echo goes off before the prompt is shown, so nothing typed after it is
  // ever shown; what was typed before it is dropped rather than taken.
  struct termios hidden;
  bool changed = false;
  if (tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    hidden = saved_mode;
    hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
    hidden.c_lflag |= ECHONL;
    mode_saved = 1;
    std::signal(SIGINT, restore_and_reraise);
    std::signal(SIGTERM, restore_and_reraise);
    std::signal(SIGHUP, restore_and_reraise);
    changed = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
  }
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  std::optional<std::string> line = read_line();
  if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  mode_saved = 0;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  return line;
}

void forget(std::string &secret) {
  volatile char *bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

std::string current_folder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

std::string absolute_path(const std::string &path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string base = current_folder();
  if (base.back() != '/') base += '/';
  return base + path;
}

ArchiveName::ArchiveName(const std::string &file) {
  std::size_t slash = file.rfind('/');
  std::string last = slash == std::string::npos ? file : file.substr(slash + 1);
  if (last.find('.') != std::string::npos) {
    name_ = file;
    return;
  }
  const char *temp = std::getenv("TMPDIR");
  std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/sfx-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  link_folder_ = pattern;
  std::string link = link_folder_ + "/archive.exe";
  if (symlink(file.c_str(), link.c_str()) == 0) name_ = link;
}

ArchiveName::~ArchiveName() {
  if (link_folder_.empty()) return;
  if (!name_.empty()) unlink(name_.c_str());
  rmdir(link_folder_.c_str());
}

int run_program(const std::string &folder, const ProgramCall &call, std::string &failure) {
  std::string program = call.program;
  std::string local = folder + "/" + program;
  if (program[0] != '/' && is_regular_file(local)) {
    // The extracted program is meant, not one of the same name on the path.
    // ZIP entries carry no execute permission, so the program the user agreed
    // to run gets it where it can be read.
    if (program.find('/') == std::string::npos) program = "./" + program;
    struct stat info;
    if (stat(local.c_str(), &info) == 0) {
      mode_t mode = info.st_mode & 07777;
      if (mode & S_IRUSR) mode |= S_IXUSR;
      if (mode & S_IRGRP) mode |= S_IXGRP;
      if (mode & S_IROTH) mode |= S_IXOTH;
      if (mode != (info.st_mode & 07777)) chmod(local.c_str(), mode);
    }
  }
  std::vector<std::string> parts{program};
  parts.insert(parts.end(), call.arguments.begin(), call.arguments.end());
  std::vector<char *> argv;
  for (auto &p : parts) argv.push_back(p.data());
  argv.push_back(nullptr);

  // The child reports a failed start through a pipe closed on a good exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    failure = std::strerror(errno);
    return -1;
  }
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
      execvp(argv[0], argv.data());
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

}  // namespace torsfx32

// What the whole-program benchmarks share: the corpus tree unpacked once into
// a temporary folder, child programs run with their CPU time and peak memory,
// medians of the runs, and a main that prints a summary after the benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char **environ;

namespace bench_support {

namespace fs = std::filesystem;

// The corpus's tree.tar unpacked: `root`/tree, and the size of its files.
struct CorpusTree {
  fs::path root;
  uint64_t bytes = 0;
};

// Unpacks the tree into a new folder `name`-PID under the temporary
// directory, removed at exit; once per program.
inline CorpusTree unpack_corpus_tree(const std::string &name) {
  static fs::path made;
  CorpusTree tree;
  tree.root = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  fs::create_directories(tree.root);
  std::string command = "tar -xf '" + std::string(TORVIK_CORPUS_DIR) + "/tree.tar' -C '" + tree.root.string() + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  for (auto &e : fs::recursive_directory_iterator(tree.root / "tree"))
    if (e.is_regular_file()) tree.bytes += e.file_size();
  made = tree.root;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(made, ignored);
  });
  return tree;
}

struct ChildResult {
  bool ok = false;  // exited with status 0
  double peak_mib = 0;
  double cpu_seconds = 0;  // user + system
};

inline ChildResult wait_child(pid_t pid) {
  int status = 0;
  rusage usage{};
  ChildResult r;
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.peak_mib = usage.ru_maxrss / 1024.0;
  auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  r.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return r;
}

// Runs `args` (the program looked up on PATH unless given with a folder) in
// `folder`, with standard input and output on /dev/null, and standard error
// too when `quiet`.
inline ChildResult run_program(const fs::path &folder, const std::vector<std::string> &args, bool quiet = false) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  return wait_child(pid);
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the benchmarks the command line selects, then `summary`.
inline int run_benchmarks(int argc, char **argv, void (*summary)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  return 0;
}

}  // namespace bench_support

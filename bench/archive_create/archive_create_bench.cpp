// Creating an archive of the corpus tree (tree.tar, unpacked once) at level 2
// through the C API, plain and encrypted, against `7zz a -tzip -mx=5` and
// Python's zipfile at level 6. Each run happens in a child process, so wall time, peak memory (maximum
// resident set of the child) and archive size are measured the same way for
// all three. Counters: bytes of input, archive size, ratio to the zipfile
// archive, peak memory in MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "torvik32.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Corpus {
  fs::path root;      // holds tree/ and the archives
  uint64_t bytes = 0; // total size of the files of the tree
};

const Corpus &corpus() {
  static Corpus c = [] {
    Corpus out;
    out.root = fs::temp_directory_path() / ("archive-create-bench-" + std::to_string(getpid()));
    fs::create_directories(out.root);
    std::string command = "tar -xf '" + std::string(TORVIK_CORPUS_DIR) + "/tree.tar' -C '" + out.root.string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    for (auto &e : fs::recursive_directory_iterator(out.root / "tree"))
      if (e.is_regular_file()) out.bytes += e.file_size();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(corpus().root, ignored);
    });
    return out;
  }();
  return c;
}

struct ChildResult {
  bool ok = false;
  double peak_mib = 0;
};

ChildResult wait_child(pid_t pid) {
  int status = 0;
  rusage usage{};
  ChildResult r;
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.peak_mib = usage.ru_maxrss / 1024.0;
  return r;
}

ChildResult run_program(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, corpus().root.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  return wait_child(pid);
}

ChildResult run_library(const std::string &archive, const char *password = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(corpus().root.c_str()) != 0) _exit(1);
    Torvik_Initialise();
    Torvik_ArchiveName(archive.c_str());
    Torvik_Include("tree/*.*");
    Torvik_Recurse(1);
    Torvik_SaveStructure(1);
    Torvik_SaveRelativeTo(corpus().root.c_str());
    Torvik_SetCompressionLevel(2);
    if (password) Torvik_Encrypt(password);
    Torvik();
    _exit(Torvik_GetLastError() == 0 ? 0 : 1);
  }
  return wait_child(pid);
}

double zipfile_size() {
  static double size = [] {
    fs::path z = corpus().root / "reference.zip";
    std::string script =
        "import os, zipfile\n"
        "z = zipfile.ZipFile('reference.zip', 'w', zipfile.ZIP_DEFLATED, compresslevel=6)\n"
        "for r, d, fs in os.walk('tree'):\n"
        "    d.sort()\n"
        "    for f in sorted(fs): z.write(os.path.join(r, f))\n"
        "z.close()\n";
    run_program({"python3", "-c", script});
    return static_cast<double>(fs::file_size(z));
  }();
  return size;
}

void report(benchmark::State &state, const fs::path &archive, double peak) {
  double size = static_cast<double>(fs::file_size(archive));
  state.counters["archive_bytes"] = size;
  state.counters["size_vs_zipfile6"] = size / zipfile_size();
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

void BM_Torvik_Level2(benchmark::State &state) {
  fs::path archive = corpus().root / "torvik.zip";
  double peak = 0;
  for (auto _ : state) {
    fs::remove(archive);
    ChildResult r = run_library(archive.string());
    if (!r.ok) state.SkipWithError("the run failed");
    peak = std::max(peak, r.peak_mib);
  }
  report(state, archive, peak);
}

void BM_Torvik_Level2_Encrypted(benchmark::State &state) {
  fs::path archive = corpus().root / "torvik-encrypted.zip";
  double peak = 0;
  for (auto _ : state) {
    fs::remove(archive);
    ChildResult r = run_library(archive.string(), "bench password");
    if (!r.ok) state.SkipWithError("the run failed");
    peak = std::max(peak, r.peak_mib);
  }
  report(state, archive, peak);
}

void BM_SevenZip_Mx5(benchmark::State &state) {
  fs::path archive = corpus().root / "7zz.zip";
  double peak = 0;
  for (auto _ : state) {
    fs::remove(archive);
    ChildResult r = run_program({"7zz", "a", "-tzip", "-mx=5", archive.string(), "tree"});
    if (!r.ok) state.SkipWithError("7zz failed");
    peak = std::max(peak, r.peak_mib);
  }
  report(state, archive, peak);
}

void BM_PythonZipfile_Level6(benchmark::State &state) {
  fs::path archive = corpus().root / "python.zip";
  std::string script =
      "import os, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=6)\n"
      "for r, d, fs in os.walk('tree'):\n"
      "    d.sort()\n"
      "    for f in sorted(fs): z.write(os.path.join(r, f))\n"
      "z.close()\n";
  double peak = 0;
  for (auto _ : state) {
    fs::remove(archive);
    ChildResult r = run_program({"python3", "-c", script, archive.string()});
    if (!r.ok) state.SkipWithError("zipfile failed");
    peak = std::max(peak, r.peak_mib);
  }
  report(state, archive, peak);
}

BENCHMARK(BM_Torvik_Level2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Torvik_Level2_Encrypted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_SevenZip_Mx5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PythonZipfile_Level6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();

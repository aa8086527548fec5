// Creating an archive of the corpus tree (tree.tar, unpacked once) at level 2
// through the C API with one thread and with two, plain and encrypted, against
// `7zz a -tzip -mx=5` (its default threads), `bsdtar --format zip` and Python's
// zipfile at level 6. Each run happens in a child process, so wall time, CPU
// time (user + system of the child), peak memory (maximum resident set of the
// child) and archive size are measured the same way for all. Counters: bytes
// of input, archive size, ratio to the zipfile archive, peak memory in MiB, CPU
// milliseconds. The medians and ratios are printed at the end; on a loaded
// machine run with --benchmark_enable_random_interleaving=true.
#include <chrono>
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "torvik32.h"

namespace {

using namespace bench_support;

const CorpusTree &corpus() {
  static CorpusTree c = unpack_corpus_tree("archive-create-bench");
  return c;
}

// Runs a program in the corpus folder.
ChildResult run_program(const std::vector<std::string> &args) { return bench_support::run_program(corpus().root, args); }

ChildResult run_library(const std::string &archive, int threads, const char *password = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(corpus().root.c_str()) != 0) _exit(1);
    Torvik_Initialise();
    Torvik_ArchiveName(archive.c_str());
    Torvik_Include("tree/*.*");
    Torvik_Recurse(1);
    Torvik_SaveStructure(TORVIK_STRUCTURE_RELATIVE);
    Torvik_SaveRelativeTo(corpus().root.c_str());
    Torvik_SetCompressionLevel(TORVIK_LEVEL_NORMAL);
    if (password) Torvik_Encrypt(password);
    Torvik_SetThreads(threads);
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

// Wall and CPU seconds of every repetition, per benchmark, for the closing summary.
struct Timings {
  std::vector<double> wall, cpu;
};
std::map<std::string, Timings> &timings() {
  static std::map<std::string, Timings> t;
  return t;
}

// Runs `run` once per iteration into `archive` and records its times.
template <typename Run>
void measure(benchmark::State &state, const std::string &name, const fs::path &archive, Run run) {
  double peak = 0, cpu = 0;
  for (auto _ : state) {
    fs::remove(archive);
    auto start = std::chrono::steady_clock::now();
    ChildResult r = run();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok) state.SkipWithError("the run failed");
    peak = std::max(peak, r.peak_mib);
    cpu += r.cpu_seconds;
    timings()[name].wall.push_back(wall);
    timings()[name].cpu.push_back(r.cpu_seconds);
  }
  double size = static_cast<double>(fs::file_size(archive));
  state.counters["archive_bytes"] = size;
  state.counters["size_vs_zipfile6"] = size / zipfile_size();
  state.counters["peak_MiB"] = peak;
  state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

void BM_Torvik_Level2(benchmark::State &state) {
  const int threads = static_cast<int>(state.range(0));
  fs::path archive = corpus().root / ("torvik-" + std::to_string(threads) + ".zip");
  measure(state, "torvik_" + std::to_string(threads), archive,
          [&] { return run_library(archive.string(), threads); });
}

void BM_Torvik_Level2_Encrypted(benchmark::State &state) {
  const int threads = static_cast<int>(state.range(0));
  fs::path archive = corpus().root / ("torvik-encrypted-" + std::to_string(threads) + ".zip");
  measure(state, "torvik_encrypted_" + std::to_string(threads), archive,
          [&] { return run_library(archive.string(), threads, "bench password"); });
}

void BM_SevenZip_Mx5(benchmark::State &state) {
  fs::path archive = corpus().root / "7zz.zip";
  measure(state, "7zz", archive,
          [&] { return run_program({"7zz", "a", "-tzip", "-mx=5", archive.string(), "tree"}); });
}

void BM_Bsdtar_Zip(benchmark::State &state) {
  fs::path archive = corpus().root / "bsdtar.zip";
  measure(state, "bsdtar", archive,
          [&] { return run_program({"bsdtar", "--format", "zip", "-cf", archive.string(), "tree"}); });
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
  measure(state, "zipfile", archive, [&] { return run_program({"python3", "-c", script, archive.string()}); });
}

#define TIMED(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
TIMED(BM_Torvik_Level2)->ArgName("threads")->Arg(1)->Arg(2);
TIMED(BM_Torvik_Level2_Encrypted)->ArgName("threads")->Arg(2);
TIMED(BM_SevenZip_Mx5);
TIMED(BM_Bsdtar_Zip);
TIMED(BM_PythonZipfile_Level6);

void print_summary() {
  auto &t = timings();
  std::printf("\n%-26s %12s %12s\n", "median of the runs", "wall ms", "CPU ms");
  for (const char *name : {"torvik_1", "torvik_2", "torvik_encrypted_2", "7zz", "bsdtar", "zipfile"}) {
    if (!t.count(name)) continue;
    std::printf("%-26s %12.1f %12.1f\n", name, median(t[name].wall) * 1e3, median(t[name].cpu) * 1e3);
  }
  auto ratio = [&](const char *a, const char *b, bool cpu) {
    if (!t.count(a) || !t.count(b)) return 0.0;
    double x = median(cpu ? t[a].cpu : t[a].wall), y = median(cpu ? t[b].cpu : t[b].wall);
    return y > 0 ? x / y : 0.0;
  };
  std::printf("torvik 2 threads / 1 thread: wall %.2f, CPU %.2f\n", ratio("torvik_2", "torvik_1", false),
              ratio("torvik_2", "torvik_1", true));
  std::printf("torvik 2 threads / 7zz -mx=5: wall %.2f, CPU %.2f\n", ratio("torvik_2", "7zz", false),
              ratio("torvik_2", "7zz", true));
  std::printf("torvik 2 threads / bsdtar zip: wall %.2f, CPU %.2f\n", ratio("torvik_2", "bsdtar", false),
              ratio("torvik_2", "bsdtar", true));
}

}  // namespace

int main(int argc, char **argv) { return run_benchmarks(argc, argv, print_summary); }

// A self-extractor of the corpus tree (tree.tar unpacked once, archived once
// by `torvik --sfx`), extracted by itself (`--yes --dest`) and by the untorvik
// command (`-x`) from the same file, each run a child process so both are
// timed alike. The stub's size, the medians and their ratio are printed at the
// end; the two jobs alternate so that drift of the machine hits both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

const std::string bin = std::string(TORVIK_BINARY_DIR) + "/bin/";

struct Corpus {
  fs::path root;  // holds tree/, the self-extractor and the output folders
  fs::path archive;
  uint64_t bytes = 0;
};

bool run_program(const fs::path &folder, const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Corpus &corpus() {
  static Corpus c = [] {
    Corpus out;
    unsetenv("TORVIK_DRIVES");
    out.root = fs::temp_directory_path() / ("sfx-extract-bench-" + std::to_string(getpid()));
    fs::create_directories(out.root);
    std::string command = "tar -xf '" + std::string(TORVIK_CORPUS_DIR) + "/tree.tar' -C '" + out.root.string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    for (auto &e : fs::recursive_directory_iterator(out.root / "tree"))
      if (e.is_regular_file()) out.bytes += e.file_size();
    if (!run_program(out.root, {bin + "torvik", "-q", "--sfx", "--sfx-structure", "tree", "tree"})) std::abort();
    out.archive = out.root / "tree.EXE";
    return out;
  }();
  return c;
}

std::map<std::string, std::vector<double>> &timings() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

template <typename Run>
void measure(benchmark::State &state, const std::string &name, Run run) {
  const Corpus &c = corpus();
  fs::path out = c.root / ("out-" + name);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    bool ok = run(out);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) state.SkipWithError("the run failed");
    timings()[name].push_back(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  fs::remove_all(out);
}

void BM_SelfExtractor(benchmark::State &state) {
  measure(state, "sfx", [](const fs::path &out) {
    return run_program(corpus().root, {corpus().archive.string(), "--yes", "--quiet", "--dest", out.string()});
  });
}
void BM_UntorvikCommand(benchmark::State &state) {
  measure(state, "untorvik", [](const fs::path &out) {
    return run_program(corpus().root,
                       {bin + "untorvik", "-x", "-r", "-q", "-d", out.string(), corpus().archive.string()});
  });
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Alternating rounds of one run each.
  for (int round = 0; round < 7; ++round) {
    benchmark::RegisterBenchmark("BM_SelfExtractor", BM_SelfExtractor)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_UntorvikCommand", BM_UntorvikCommand)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto stub = fs::file_size(bin + "torsfx32_stub");
  double sfx = median(timings()["sfx"]), untorvik = median(timings()["untorvik"]);
  std::printf("stub: %llu bytes (%.2f MiB); self-extractor %llu bytes\n", static_cast<unsigned long long>(stub),
              stub / 1048576.0, static_cast<unsigned long long>(fs::file_size(corpus().archive)));
  // The ratio within each round, as well: both runs of a round saw the same load.
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(timings()["sfx"].size(), timings()["untorvik"].size()); ++i)
    if (timings()["untorvik"][i] > 0) ratios.push_back(timings()["sfx"][i] / timings()["untorvik"][i]);
  std::printf("extract median ms over %zu runs: self-extractor %.1f, untorvik -x %.1f; ratio of medians %.3f, "
              "median ratio per round %.3f\n",
              timings()["sfx"].size(), sfx * 1e3, untorvik * 1e3, untorvik > 0 ? sfx / untorvik : 0.0,
              median(ratios));
  std::error_code ignored;
  fs::remove_all(corpus().root, ignored);
  return 0;
}

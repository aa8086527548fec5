// A self-extractor of the corpus tree (tree.tar unpacked once, archived once
// by `torvik --sfx`), extracted by itself (`--yes --dest`) and by the untorvik
// command (`-x`) from the same file, each run a child process so both are
// timed alike. The stub's size, the medians and their ratio are printed at the
// end; the two jobs alternate so that drift of the machine hits both.
#include <chrono>
#include <cstdio>
#include <map>

#include "bench_support.h"

namespace {

using namespace bench_support;

const std::string bin = std::string(TORVIK_BINARY_DIR) + "/bin/";

struct Corpus : CorpusTree {
  fs::path archive;  // the self-extractor, beside tree/ and the output folders
};

bool run_program(const fs::path &folder, const std::vector<std::string> &args) {
  return bench_support::run_program(folder, args, true).ok;
}

const Corpus &corpus() {
  static Corpus c = [] {
    unsetenv("TORVIK_DRIVES");
    Corpus out{unpack_corpus_tree("sfx-extract-bench"), {}};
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
  return 0;
}

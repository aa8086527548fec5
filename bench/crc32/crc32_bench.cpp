// CRC-32 throughput on every corpus file, ours and zlib's crc32 side by side
// in the same run; prints the median throughput ratio per file at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/crc32.h"

namespace {

// Reads the whole file as bytes; an empty or unreadable file gives an empty vector.
std::vector<char> load(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Filled in main before any benchmark is registered; the benchmarks look files up by name and only
// read them.
std::map<std::string, std::vector<char>> &files() {
  static std::map<std::string, std::vector<char>> f;
  return f;
}

void ours(benchmark::State &state, const std::string &name) {
  const auto &data = files()[name];
  // Seed 0 starts a fresh CRC; DoNotOptimize keeps the otherwise unused result from being removed.
  for (auto _ : state) benchmark::DoNotOptimize(common::crc32(0, data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void zlib_crc(benchmark::State &state, const std::string &name) {
  const auto &data = files()[name];
  for (auto _ : state) {
    // zlib takes 32-bit lengths; every corpus file fits.
    benchmark::DoNotOptimize(::crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// Collects the median of each benchmark's repetitions (or its single run).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps bytes_per_second per benchmark: a median aggregate always replaces what is stored, while
  // a plain run is stored only if nothing is, so with repetitions the median wins and without them
  // the single run is kept.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const auto &r : runs) {
      bool median = r.aggregate_name == "median";
      if (r.run_type == Run::RT_Iteration || median) {
        auto it = r.counters.find("bytes_per_second");
        if (it != r.counters.end()) {
          // function_name is the registered name, such as crc32_ours/NAME, which is the key main
          // looks up.
          std::string name = r.run_name.function_name;
          if (median || !medians_.count(name)) medians_[name] = it->second.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char **argv) {
  for (const auto &entry : std::filesystem::directory_iterator(TORVIK_CORPUS_DIR)) {
    auto name = entry.path().filename().string();
    auto ext = entry.path().extension();
    bool data_file = ext == ".txt" || ext == ".tar" || ext == ".bin";
    if (!entry.is_regular_file() || !data_file) continue;
    files()[name] = load(entry.path());
  }
  // Registers both codecs per file so they run in the same process, side by side.
  for (const auto &[name, data] : files()) {
    benchmark::RegisterBenchmark(("crc32_ours/" + name).c_str(), ours, name);
    benchmark::RegisterBenchmark(("crc32_zlib/" + name).c_str(), zlib_crc, name);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-16s %12s %12s %8s\n", "file", "ours MB/s", "zlib MB/s", "ratio");
  for (const auto &[name, data] : files()) {
    // Missing entries read as 0 and their row is skipped. A ratio above 1 means ours is faster:
    // 3000 MB/s against 1500 MB/s prints 2.00x.
    double a = reporter.medians_["crc32_ours/" + name], b = reporter.medians_["crc32_zlib/" + name];
    if (a > 0 && b > 0) std::printf("%-16s %12.0f %12.0f %7.2fx\n", name.c_str(), a / 1e6, b / 1e6, a / b);
  }
  return 0;
}

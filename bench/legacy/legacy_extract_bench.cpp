// Extracting shrunk and imploded entries of at least 8 MiB, made from corpus
// files by the test encoders: the untorvik command (to the printer /dev/null)
// against `7zz x -so` into /dev/null. Every run is a whole process, timed by
// wall clock; the medians of 11 runs each, the throughput (MB/s of entry data)
// and the ratios are printed at the end.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "bench_support.h"
#include "implode_encoder.h"
#include "legacy_archive.h"
#include "shrink_encoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t fixture_size = std::size_t{8} << 20;

struct Fixture {
  fs::path archive;
  std::uint64_t bytes = 0;
};

Bytes read_bytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 8 MiB of text (prose, then C++ headers) or of executables.
Bytes corpus_data(const std::string &kind) {
  const fs::path corpus = TORVIK_CORPUS_DIR;
  Bytes data;
  const std::vector<std::string> files =
      kind == "text" ? std::vector<std::string>{"prose.txt", "source.tar"} : std::vector<std::string>{"exe.tar"};
  for (const std::string &file : files) {
    const Bytes part = read_bytes(corpus / file);
    data.insert(data.end(), part.begin(), part.end());
  }
  if (data.size() < fixture_size) {
    std::fprintf(stderr, "corpus files missing under %s\n", corpus.c_str());
    std::exit(1);
  }
  data.resize(fixture_size);
  return data;
}

// The fixtures' folder, removed when the program ends.
struct WorkFolder {
  fs::path path = fs::temp_directory_path() / ("legacy-extract-bench-" + std::to_string(getpid()));
  WorkFolder() { fs::create_directories(path); }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path &work_folder() {
  static const WorkFolder folder;
  return folder.path;
}

// One archive per method and data kind, made once.
const Fixture &fixture(const std::string &method, const std::string &kind) {
  static std::map<std::string, Fixture> made;
  const std::string key = method + "-" + kind;
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  const Bytes data = corpus_data(kind);
  legacy_test::PackedEntry entry{kind + ".dat", data, {}, 1, 0};
  if (method == "shrink") {
    entry.packed = legacy_test::shrink(data).data;
  } else {
    const legacy_test::ImplodeOptions options{method == "implode8k", method == "implode8k"};
    entry.method = 6;
    entry.flags = legacy_test::implode_flags(options);
    entry.packed = legacy_test::implode(data, options);
  }
  Fixture f;
  f.archive = work_folder() / (key + ".zip");
  f.bytes = data.size();
  std::ofstream out(f.archive, std::ios::binary);
  const std::string archive = legacy_test::legacy_archive({entry});
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  std::fprintf(stderr, "%s: %zu bytes -> %zu compressed\n", key.c_str(), data.size(), entry.packed.size());
  return made.emplace(key, f).first->second;
}

bool run_program(const std::vector<std::string> &args) { return bench_support::run_program({}, args, true).ok; }

std::map<std::string, std::vector<double>> &timings() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

// One iteration runs the untorvik command and 7zz in turn, alternating which
// goes first, so both meet the same machine load.
void measure(benchmark::State &state, const std::string &method, const std::string &kind) {
  const Fixture &f = fixture(method, kind);
  const std::vector<std::string> ours = {UNTORVIK_COMMAND, "-q", "-p", "/dev/null", f.archive.string()};
  const std::vector<std::string> peer = {"7zz", "x", "-so", f.archive.string()};
  const std::string key = method + " " + kind;
  bool ours_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool run_ours = (turn == 0) == ours_first;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = run_program(run_ours ? ours : peer);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!ok) state.SkipWithError(run_ours ? "untorvik failed" : "7zz failed");
      timings()[key + (run_ours ? " untorvik" : " 7zz")].push_back(seconds);
    }
    ours_first = !ours_first;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * f.bytes));
}

using bench_support::median;

void print_summary() {
  const double mib = static_cast<double>(fixture_size) / 1e6;
  for (const char *method : {"shrink", "implode8k", "implode4k"}) {
    for (const char *kind : {"text", "exe"}) {
      const std::string key = std::string(method) + " " + kind;
      const double ours = median(timings()[key + " untorvik"]);
      const double peer = median(timings()[key + " 7zz"]);
      if (ours <= 0 || peer <= 0) continue;
      std::printf("%-10s %-4s median ms: untorvik %.1f (%.1f MB/s), 7zz %.1f (%.1f MB/s); speed untorvik / 7zz = %.2f\n",
                  method, kind, ours * 1e3, mib / ours, peer * 1e3, mib / peer, peer / ours);
    }
  }
}

}  // namespace

#define LEGACY_PAIR(method, kind)                                   \
  BENCHMARK_CAPTURE(measure, method##_##kind, #method, #kind)       \
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(11)

LEGACY_PAIR(shrink, text);
LEGACY_PAIR(shrink, exe);
LEGACY_PAIR(implode8k, text);
LEGACY_PAIR(implode8k, exe);
LEGACY_PAIR(implode4k, text);
LEGACY_PAIR(implode4k, exe);

int main(int argc, char **argv) { return bench_support::run_benchmarks(argc, argv, print_summary); }

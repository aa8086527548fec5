// Deflate compression throughput and ratio on every corpus file: our levels 1, 2
// and 3 in the same run as zlib at the like-for-like levels 3, 6 and 9 (raw
// Deflate, default memory level) and libdeflate at 1, 6, 9 and 12; prints the
// median throughput ratios and size differences per file at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>
#if defined(TORVIK_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "deflate_encoder.h"

namespace {

// Each file's bytes by name, loaded in main before registration and only read by the benchmarks.
std::map<std::string, std::vector<uint8_t>> &files() {
  static std::map<std::string, std::vector<uint8_t>> f;
  return f;
}

// Compressed size of each benchmark (codec and level / file), from its last run.
std::map<std::string, std::size_t> &sizes() {
  static std::map<std::string, std::size_t> s;
  return s;
}

// Records throughput against the input size, the compressed-to-input ratio (250,000 from 1,000,000
// bytes gives 0.25) and the output size under `key`, which print_table later pairs.
void finish(benchmark::State &state, const std::string &key, std::size_t input, std::size_t output) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input));
  state.counters["ratio"] = static_cast<double>(output) / static_cast<double>(input);
  sizes()[key] = output;
}

void ours(benchmark::State &state, int level, const std::string &name) {
  const auto &data = files()[name];
  // Room for the input plus a hundredth plus 1024 bytes; for 1,000,000 bytes that is 1,011,024.
  std::vector<uint8_t> out(data.size() + data.size() / 100 + 1024);
  torvik32::DeflateEncoder encoder;  // one run's encoder, kept across entries
  std::size_t produced = 0;
  for (auto _ : state) {
    std::size_t position = 0;
    // Reset each pass so that after the loop it holds the last run's compressed size.
    produced = 0;
    // Hands the encoder up to `length` bytes from `position`; once the data is used up it returns
    // 0.
    torvik32::DeflateReader read = [&](uint8_t *buffer, uint32_t length) -> int32_t {
      const std::size_t n = std::min<std::size_t>(length, data.size() - position);
      std::memcpy(buffer, data.data() + position, n);
      position += n;
      return static_cast<int32_t>(n);
    };
    // Appends each piece the encoder emits at `produced`.
    torvik32::DeflateWriter write = [&](const uint8_t *bytes, std::size_t length) {
      std::memcpy(out.data() + produced, bytes, length);
      produced += length;
    };
    torvik32::DeflateEntryFields fields;
    benchmark::DoNotOptimize(encoder.compress(level, false, read, write, fields));
  }
  finish(state, "ours_L" + std::to_string(level) + "/" + name, data.size(), produced);
}

void zlib_deflate(benchmark::State &state, int level, const std::string &name) {
  const auto &data = files()[name];
  // compressBound sizes for zlib-wrapped output, which is larger than the raw stream asked for
  // below.
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
  std::size_t produced = 0;
  for (auto _ : state) {
    z_stream z{};
    // Window bits -15 asks for raw Deflate with a 32 KiB window and no zlib header or trailer;
    // memory level 8 is zlib's default.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One Z_FINISH call with the whole input and the whole buffer; the stream is set up and torn
    // down every pass, so that cost is in the timing.
    deflate(&z, Z_FINISH);
    produced = z.total_out;
    deflateEnd(&z);
  }
  finish(state, "zlib_L" + std::to_string(level) + "/" + name, data.size(), produced);
}

#if defined(TORVIK_HAVE_LIBDEFLATE)
void libdeflate(benchmark::State &state, int level, const std::string &name) {
  const auto &data = files()[name];
  // One compressor per benchmark run, made outside the timed loop and reused by every pass.
  libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(compressor, data.size()));
  std::size_t produced = 0;
  for (auto _ : state) {
    produced = libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
    benchmark::DoNotOptimize(produced);
  }
  libdeflate_free_compressor(compressor);
  finish(state, "libdeflate_L" + std::to_string(level) + "/" + name, data.size(), produced);
}
#endif

// Keeps the median CPU time of each benchmark's repetitions (or its one run).
// CPU time rather than wall time: the machine is shared, and a compression run
// is one thread that only waits on memory.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Stores CPU seconds per benchmark: a median aggregate overwrites the entry, a plain run fills
  // it only if it is empty.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const auto &r : runs) {
      const bool median = r.aggregate_name == "median";
      if (r.run_type == Run::RT_Iteration || median) {
        const std::string name = r.run_name.function_name;
        if (median || !seconds_.count(name)) {
          // GetAdjustedCPUTime is in the run's time unit; dividing by the unit's multiplier gives
          // seconds, so 5.0 at kMillisecond (1000) becomes 0.005.
          seconds_[name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 for a benchmark that never reported, which print_table treats as missing.
  double time(const std::string &name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

void print_table(const MedianReporter &reporter) {
  struct Pair {
    int ours;
    const char *peer;
    int peer_level;
  };
  // Our level each row sets against a peer codec and level; our level 3 is compared with
  // libdeflate at both 9 and 12.
  const Pair pairs[] = {{1, "zlib", 3},       {2, "zlib", 6},       {3, "zlib", 9},
                        {1, "libdeflate", 1}, {2, "libdeflate", 6}, {3, "libdeflate", 9},
                        {3, "libdeflate", 12}};
  std::printf("\n%-16s %-14s %9s %9s %8s %10s %10s %8s\n", "file", "ours vs peer", "ours MB/s", "peer MB/s",
              "speed", "ours size", "peer size", "size");
  for (const auto &[name, data] : files()) {
    for (const auto &p : pairs) {
      const std::string a = "ours_L" + std::to_string(p.ours) + "/" + name;
      const std::string b = std::string(p.peer) + "_L" + std::to_string(p.peer_level) + "/" + name;
      const double ta = reporter.time(a), tb = reporter.time(b);
      // Skips a pair when either side did not run, as when libdeflate is not built in or a filter
      // leaves one out.
      if (ta <= 0 || tb <= 0 || !sizes().count(a) || !sizes().count(b)) continue;
      const double mb = static_cast<double>(data.size()) / 1e6;
      const double sa = static_cast<double>(sizes()[a]), sb = static_cast<double>(sizes()[b]);
      char label_text[48];
      std::snprintf(label_text, sizeof label_text, "L%d vs %s%d", p.ours, p.peer, p.peer_level);
      const std::string label = label_text;
      // speed is peer time over ours, so above 1 means ours is faster; size is our change against
      // the peer, 900 against 1000 bytes printing -10.00%.
      std::printf("%-16s %-14s %9.1f %9.1f %7.2fx %10.0f %10.0f %+7.2f%%\n", name.c_str(), label.c_str(), mb / ta,
                  mb / tb, tb / ta, sa, sb, 100.0 * (sa / sb - 1.0));
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  for (const auto &entry : std::filesystem::directory_iterator(TORVIK_CORPUS_DIR)) {
    const auto name = entry.path().filename().string();
    const auto ext = entry.path().extension();
    // The per-kind files; tree.tar is the whole-archive corpus, measured elsewhere.
    const bool data_file = ext == ".txt" || ext == ".tar" || ext == ".bin";
    if (!entry.is_regular_file() || !data_file || name == "tree.tar") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files()[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  for (const auto &entry : files()) {
    const std::string &name = entry.first;
    // Each file gets our levels 1 to 3, zlib at 3, 6 and 9 and, when built in, libdeflate at 1, 6,
    // 9 and 12, all reporting in milliseconds.
    for (int level = 1; level <= 3; ++level) {
      benchmark::RegisterBenchmark(("ours_L" + std::to_string(level) + "/" + name).c_str(), ours, level, name)
          ->Unit(benchmark::kMillisecond);
    }
    for (int level : {3, 6, 9}) {
      benchmark::RegisterBenchmark(("zlib_L" + std::to_string(level) + "/" + name).c_str(), zlib_deflate, level, name)
          ->Unit(benchmark::kMillisecond);
    }
#if defined(TORVIK_HAVE_LIBDEFLATE)
    for (int level : {1, 6, 9, 12}) {
      benchmark::RegisterBenchmark(("libdeflate_L" + std::to_string(level) + "/" + name).c_str(), libdeflate, level,
                                   name)
          ->Unit(benchmark::kMillisecond);
    }
#endif
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table is printed once all selected benchmarks have run, from the reporter's stored times
  // and the sizes() map.
  print_table(reporter);
  return 0;
}

// Inflate throughput on every corpus file, side by side with zlib's inflate
// and libdeflate on the same streams (made by zlib at level 6); ends with a
// table of median throughputs and our ratio to each peer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#ifdef TORVIK_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "methods/inflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct CorpusFile {
  std::string name;
  Bytes original;
  Bytes stream;
};

// Compresses with zlib as a raw deflate stream (negative window bits, so no zlib header or
// checksum), matching the raw inflate each decoder below expects; deflateBound sizes the buffer so
// the single Z_FINISH call fits, and the vector is then trimmed to total_out.
Bytes deflate_raw(const Bytes &data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef *>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Function-local static shared by main and the benchmarks; the benchmarks hold pointers into it,
// so it must not grow or reallocate once registration has begun.
std::vector<CorpusFile> &corpus() {
  static std::vector<CorpusFile> files;
  return files;
}

// The archive reader's role: the entry's bytes in 64 KiB spans.
class BufferInput : public untorvik32::DecoderInput {
 public:
  explicit BufferInput(const Bytes &data) : data_(data) {}
  std::span<const std::uint8_t> refill() override {
    // Hands out at most 64 KiB from the current position and an empty span once the stream is used
    // up; a 100,000-byte stream yields 65,536, then 34,464, then 0 bytes.
    const std::size_t take = std::min<std::size_t>(65536, data_.size() - position_);
    std::span<const std::uint8_t> span(data_.data() + position_, take);
    position_ += take;
    return span;
  }
  // Rewinds over bytes the decoder read but did not consume; count must not exceed what was handed
  // out, or position_ underflows.
  void give_back(std::size_t count) override { position_ -= count; }

 private:
  const Bytes &data_;
  std::size_t position_ = 0;
};

class CountingOutput : public untorvik32::DecoderOutput {
 public:
  // Sums only the first and last byte of each chunk, which is enough to make the output observable
  // to DoNotOptimize without adding a full pass over the data.
  void hand_out(std::span<const std::uint8_t> bytes, std::uint64_t) override {
    if (!bytes.empty()) checksum += bytes.front() + bytes.back();
    count += bytes.size();
  }
  std::size_t count = 0;
  unsigned checksum = 0;
};

void bench_torvik(benchmark::State &state, const CorpusFile *file) {
  // The window and fixed-table cache are made once and reused by every iteration, so their setup
  // stays out of the timed loop.
  std::vector<std::uint8_t> window(untorvik32::inflate_window_size);
  untorvik32::FixedTableCache cache;
  for (auto _ : state) {
    BufferInput input(file->stream);
    CountingOutput output;
    const auto result = untorvik32::inflate_entry(input, output, window, cache);
    // A wrong byte count also counts as failure, which catches a truncated decode that still
    // reports success.
    if (result != 0 || output.count != file->original.size()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(output.checksum);
  }
  // Throughput counts uncompressed bytes, so every decoder is measured in output MB/s on the same
  // base.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->original.size()));
}

// zlib streaming into a 64 KiB output buffer, as an extractor would use it.
void bench_zlib(benchmark::State &state, const CorpusFile *file) {
  std::vector<std::uint8_t> out(65536);
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef *>(file->stream.data());
    z.avail_in = static_cast<uInt>(file->stream.size());
    int status = Z_OK;
    std::size_t total = 0;
    unsigned checksum = 0;
    while (status == Z_OK) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      const std::size_t produced = out.size() - z.avail_out;
      // Same first-and-last-byte checksum as CountingOutput, applied to each 64 KiB chunk.
      if (produced) checksum += out[0] + out[produced - 1];
      total += produced;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END || total != file->original.size()) state.SkipWithError("zlib failed");
    benchmark::DoNotOptimize(checksum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->original.size()));
}

#ifdef TORVIK_HAVE_LIBDEFLATE
// libdeflate needs the whole output buffer at once.
void bench_libdeflate(benchmark::State &state, const CorpusFile *file) {
  // Sized to exactly the original length, because libdeflate writes the whole output into one
  // buffer.
  std::vector<std::uint8_t> out(file->original.size());
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    std::size_t actual = 0;
    const auto r = libdeflate_deflate_decompress(d, file->stream.data(), file->stream.size(), out.data(), out.size(),
                                                 &actual);
    if (r != LIBDEFLATE_SUCCESS || actual != file->original.size()) state.SkipWithError("libdeflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->original.size()));
}
#endif

// Keeps each benchmark's median bytes per second (measured on CPU time) by
// name; a benchmark run once has no median and keeps its one value.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const auto &run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = it->second.value;
      } else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
        medians.emplace(name, it->second.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

// Run as it stands, the program repeats every benchmark (shorter runs, more
// of them) and interleaves the repetitions at random, so load from other work
// on the machine falls on all decoders alike; flags given on the command line
// take precedence.
std::vector<char *> with_default_flags(int argc, char **argv) {
  static const char *const defaults[][2] = {
      {"--benchmark_repetitions", "--benchmark_repetitions=5"},
      {"--benchmark_min_time", "--benchmark_min_time=0.2"},
      {"--benchmark_enable_random_interleaving", "--benchmark_enable_random_interleaving=true"},
      {"--benchmark_report_aggregates_only", "--benchmark_report_aggregates_only=true"},
  };
  std::vector<char *> args(argv, argv + argc);
  for (const auto &flag : defaults) {
    // Starts after argv[0] and matches by prefix, so both "--benchmark_repetitions=3" and the bare
    // flag count as given.
    const bool given = std::any_of(args.begin() + 1, args.end(), [&](const char *arg) {
      return std::string_view(arg).substr(0, std::string_view(flag[0]).size()) == flag[0];
    });
    if (!given) args.push_back(const_cast<char *>(flag[1]));
  }
  // argv-style null terminator; main passes size minus one as the count so that the terminator is
  // left out.
  args.push_back(nullptr);
  return args;
}

// Concatenation by append: GCC 12 warns falsely on operator+ of a literal and a string.
std::string join(std::string_view first, std::string_view second) {
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first);
  joined.append(second);
  return joined;
}

}  // namespace

int main(int argc, char **argv) {
  const std::filesystem::path dir = TORVIK_CORPUS_DIR;
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    // Skips subfolders and the corpus's own bookkeeping files, so only data files are benchmarked.
    if (!entry.is_regular_file() || name == "README.md" || name == "SHA256SUMS" || name == "make_corpus.sh") continue;
    names.push_back(name);
  }
  // Sorting fixes the order, because directory iteration order is unspecified; it sets both the
  // registration order and the order of the final table.
  std::sort(names.begin(), names.end());
  corpus().reserve(names.size());
  for (const auto &name : names) {
    std::ifstream in(dir / name, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every decoder reads this same level-6 stream, made once before timing starts.
    Bytes stream = deflate_raw(data, 6);
    corpus().push_back({name, std::move(data), std::move(stream)});
  }
  for (const auto &file : corpus()) {
    benchmark::RegisterBenchmark(join("torvik/", file.name).c_str(), bench_torvik, &file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(join("zlib/", file.name).c_str(), bench_zlib, &file)->Unit(benchmark::kMillisecond);
#ifdef TORVIK_HAVE_LIBDEFLATE
    benchmark::RegisterBenchmark(join("libdeflate/", file.name).c_str(), bench_libdeflate, &file)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  std::vector<char *> args = with_default_flags(argc, argv);
  int arg_count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&arg_count, args.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nMedian MB/s on CPU time\n%-16s %12s %12s %12s %10s %10s\n", "file", "torvik", "zlib", "libdeflate",
              "vs zlib", "vs libdefl");
  for (const auto &file : corpus()) {
    const double ours = reporter.medians[join("torvik/", file.name)] / 1e6;
    const double zlib = reporter.medians[join("zlib/", file.name)] / 1e6;
    // When libdeflate is not built in, this key is missing, so operator[] yields 0 and the ratio
    // column prints 0.00x.
    const double libdeflate = reporter.medians[join("libdeflate/", file.name)] / 1e6;
    // Files whose torvik benchmark produced no figure, for example because a filter excluded it,
    // are left out of the table.
    if (ours == 0) continue;
    std::printf("%-16s %12.1f %12.1f %12.1f %9.2fx %9.2fx\n", file.name.c_str(), ours, zlib, libdeflate,
                zlib > 0 ? ours / zlib : 0.0, libdeflate > 0 ? ours / libdeflate : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}

// The corpus tree (tree.tar, unpacked once) written at level 2 as image
// volumes of 1,457,664 bytes and as one unspanned archive, and each tested
// by the decompression library, in one run. Reading the image set, the
// callback "inserts" each requested volume by pointing the archive name at
// it. The ratios spanned/unspanned of the medians are printed at the end.
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "torvik32.h"
#include "untorvik32.h"

namespace {

namespace fs = std::filesystem;
using bench_support::CorpusTree;

constexpr uint32_t volume_size = 1457664;

const CorpusTree &corpus() {
  static CorpusTree c = bench_support::unpack_corpus_tree("disk-spanning-bench");
  return c;
}

// Library form of a host path on the default drive C: (the host root).
std::string library_path(const fs::path &host) { return "C:" + host.string(); }

fs::path images() { return corpus().root / "images"; }
fs::path volume_path(unsigned number) {
  char folder[8];
  std::snprintf(folder, sizeof folder, "%03u", number);
  return images() / folder / "set.zip";
}
unsigned volume_count() {
  unsigned n = 0;
  while (fs::exists(volume_path(n + 1))) ++n;
  return n;
}
// Where the reader looks for the set: a link to the volume "in the drive".
fs::path drive_slot() { return corpus().root / "drive" / "set.zip"; }

bool write_archive(const fs::path &archive, bool spanned) {
  Torvik_Initialise();
  Torvik_ArchiveName(library_path(archive).c_str());
  Torvik_Include(library_path(corpus().root / "tree" / "*.*").c_str());
  Torvik_Recurse(1);
  Torvik_SaveStructure(TORVIK_STRUCTURE_RELATIVE);
  Torvik_SaveRelativeTo(library_path(corpus().root).c_str());
  Torvik_SetCompressionLevel(TORVIK_LEVEL_NORMAL);
  if (spanned) {
    Torvik_Span(1);
    Torvik_SpanCreateImages(1);
    Torvik_SpanSizes(volume_size, volume_size);
  }
  Torvik();
  return Torvik_GetLastError() == 0;
}

void insert_volume(unsigned number) {
  std::error_code ignored;
  fs::remove(drive_slot(), ignored);
  fs::create_symlink(volume_path(number), drive_slot());
}

int16_t change_volume(int32_t, int32_t kind, const char *text) {
  if (kind != 20) return 0;
  std::string fields = text;
  auto bar = fields.find('|');
  unsigned number = static_cast<unsigned>(std::strtoul(fields.c_str() + bar + 1, nullptr, 10));
  insert_volume(number == 0 ? volume_count() : number);
  return 0;
}

bool test_archive(const fs::path &archive) {
  Untorvik_Initialise();
  Untorvik_InstallCallback(&change_volume);
  Untorvik_ArchiveName(library_path(archive).c_str());
  Untorvik_Test(1);
  Untorvik();
  bool ok = Untorvik_GetLastError() == 0 && Untorvik_GetLastWarning() == 0;
  Untorvik_InstallCallback(nullptr);
  return ok;
}

void BM_WriteUnspanned(benchmark::State &state) {
  fs::path archive = corpus().root / "whole.zip";
  for (auto _ : state) {
    fs::remove(archive);
    if (!write_archive(archive, false)) state.SkipWithError("the run failed");
  }
  state.counters["archive_bytes"] = static_cast<double>(fs::file_size(archive));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

void BM_WriteImageVolumes(benchmark::State &state) {
  for (auto _ : state) {
    fs::remove_all(images());
    if (!write_archive(images() / "set.zip", true)) state.SkipWithError("the run failed");
  }
  uint64_t total = 0;
  for (unsigned n = 1; n <= volume_count(); ++n) total += fs::file_size(volume_path(n));
  state.counters["volumes"] = volume_count();
  state.counters["archive_bytes"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

void BM_TestUnspanned(benchmark::State &state) {
  fs::path archive = corpus().root / "whole.zip";
  if (!fs::exists(archive)) write_archive(archive, false);
  for (auto _ : state)
    if (!test_archive(archive)) state.SkipWithError("the test failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

void BM_TestImageVolumes(benchmark::State &state) {
  if (volume_count() == 0) write_archive(images() / "set.zip", true);
  fs::create_directories(drive_slot().parent_path());
  for (auto _ : state) {
    insert_volume(1);  // the user starts with the first disk
    if (!test_archive(drive_slot())) state.SkipWithError("the test failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
}

BENCHMARK(BM_WriteUnspanned)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_WriteImageVolumes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TestUnspanned)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TestImageVolumes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// Collects the medians and prints spanned/unspanned ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char *a, const char *b) {
      if (medians_.count(a) && medians_.count(b) && medians_[b] > 0)
        std::printf("%s / %s (medians): %.3f\n", a, b, medians_[a] / medians_[b]);
    };
    ratio("BM_WriteImageVolumes", "BM_WriteUnspanned");
    ratio("BM_TestImageVolumes", "BM_TestUnspanned");
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

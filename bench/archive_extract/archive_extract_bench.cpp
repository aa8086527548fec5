// Testing and extracting an archive of the corpus tree (tree.tar unpacked
// once, archived once by `7zz a -tzip -mx=5`) through the C API, against
// `7zz t` / `7zz x`, `bsdtar -x` and Python's zipfile (testzip / extractall); and
// extracting an encrypted copy (the same, with traditional encryption) against
// the plain extraction and `7zz x -p`. Every run happens in a child process,
// so wall time is measured the same way for all; the medians and the ratios
// are printed at the end.
#include <chrono>
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "untorvik32.h"

namespace {

using namespace bench_support;

// The same string goes to 7zz when the encrypted copy is built, to the library's decrypt call and
// to `7zz x -p`, so all three agree on the key.
constexpr const char *bench_password = "bench password";

// Adds to the unpacked tree the two archives every benchmark reads; both are built once in
// corpus().
struct Corpus : CorpusTree {
  fs::path archive;
  fs::path encrypted;  // the same tree with traditional encryption
};

// Keeps only whether the child exited with status 0, because these benchmarks time each run with
// their own clock.
bool run_program(const fs::path &folder, const std::vector<std::string> &args) {
  return bench_support::run_program(folder, args).ok;
}

const Corpus &corpus() {
  // Built on the first call and kept for the program's life; 7zz compresses the same tree twice,
  // and either failure aborts because no benchmark could run without its archive.
  static Corpus c = [] {
    Corpus out{unpack_corpus_tree("archive-extract-bench"), {}, {}};
    out.archive = out.root / "tree.zip";
    if (!run_program(out.root, {"7zz", "a", "-tzip", "-mx=5", out.archive.string(), "tree"})) std::abort();
    out.encrypted = out.root / "tree-encrypted.zip";
    // -mem=ZipCrypto asks 7zz for traditional Zip encryption, and the password follows -p with no
    // space between.
    if (!run_program(out.root, {"7zz", "a", "-tzip", "-mx=5", "-mem=ZipCrypto", std::string("-p") + bench_password,
                                out.encrypted.string(), "tree"}))
      std::abort();
    return out;
  }();
  return c;
}

enum class Job { test, extract };

// Runs the library in a forked child so its work, like the peer programs', happens in a separate
// process; `out` is only used when extracting.
bool run_library(Job job, const fs::path &out, bool encrypted = false) {
  pid_t pid = fork();
  if (pid == 0) {
    Untorvik_Initialise();
    Untorvik_ArchiveName((encrypted ? corpus().encrypted : corpus().archive).c_str());
    if (encrypted) Untorvik_Decrypt(bench_password);
    if (job == Job::test) {
      Untorvik_Test(1);
    } else {
      Untorvik_ExtractTo(out.c_str());
      Untorvik_RestoreStructure(1);
      Untorvik_Overwrite(TORVIK_OVERWRITE_ALWAYS);
    }
    Untorvik();
    // _exit rather than exit keeps the child from running the parent's atexit handlers, one of
    // which removes the whole corpus folder; a warning counts as a failure just as an error does.
    _exit(Untorvik_GetLastError() == 0 && Untorvik_GetLastWarning() == 0 ? 0 : 1);
  }
  return wait_child(pid).ok;
}

// testzip returns the name of the first bad member or None, so the exit status is 1 only when a
// member fails its check.
const char *zipfile_test_script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nsys.exit(z.testzip() is not None)\n";
const char *zipfile_extract_script = "import sys, zipfile\nzipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])\n";

// Wall times of every repetition, per benchmark, for the closing summary.
std::map<std::string, std::vector<double>> &timings() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

// Times one run per iteration into c.root/out-NAME, pausing the benchmark timer while the last
// output is removed and, for extraction, an empty folder is made. Calling corpus() here, in the
// parent, builds the archives before any fork.
template <typename Run>
void measure(benchmark::State &state, const std::string &name, Job job, Run run) {
  const Corpus &c = corpus();
  fs::path out = c.root / ("out-" + name);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    if (job == Job::extract) fs::create_directories(out);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    bool ok = run(out);
    // Only the span around run() goes into the summary's medians, so the cleanup above never
    // counts there.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) state.SkipWithError("the run failed");
    timings()[name].push_back(seconds);
  }
  // Throughput is counted against the uncompressed tree size for both testing and extraction.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  fs::remove_all(out);
}

void BM_Untorvik_Test(benchmark::State &state) {
  measure(state, "untorvik_test", Job::test, [](const fs::path &out) { return run_library(Job::test, out); });
}
void BM_SevenZip_Test(benchmark::State &state) {
  measure(state, "7zz_test", Job::test,
          [](const fs::path &) { return run_program(corpus().root, {"7zz", "t", corpus().archive.string()}); });
}
void BM_PythonZipfile_Test(benchmark::State &state) {
  measure(state, "zipfile_test", Job::test, [](const fs::path &) {
    return run_program(corpus().root, {"python3", "-c", zipfile_test_script, corpus().archive.string()});
  });
}
void BM_Untorvik_Extract(benchmark::State &state) {
  measure(state, "untorvik_extract", Job::extract,
          [](const fs::path &out) { return run_library(Job::extract, out); });
}
void BM_SevenZip_Extract(benchmark::State &state) {
  measure(state, "7zz_extract", Job::extract, [](const fs::path &out) {
    // -y answers 7zz's prompts with yes; -o is joined to the folder with no space.
    return run_program(corpus().root, {"7zz", "x", "-y", "-o" + out.string(), corpus().archive.string()});
  });
}
void BM_Bsdtar_Extract(benchmark::State &state) {
  measure(state, "bsdtar_extract", Job::extract, [](const fs::path &out) {
    return run_program(corpus().root, {"bsdtar", "-x", "-f", corpus().archive.string(), "-C", out.string()});
  });
}
void BM_Untorvik_ExtractEncrypted(benchmark::State &state) {
  measure(state, "untorvik_extract_encrypted", Job::extract,
          [](const fs::path &out) { return run_library(Job::extract, out, true); });
}
void BM_SevenZip_ExtractEncrypted(benchmark::State &state) {
  measure(state, "7zz_extract_encrypted", Job::extract, [](const fs::path &out) {
    return run_program(corpus().root, {"7zz", "x", "-y", std::string("-p") + bench_password, "-o" + out.string(),
                                       corpus().encrypted.string()});
  });
}
void BM_PythonZipfile_Extract(benchmark::State &state) {
  measure(state, "zipfile_extract", Job::extract, [](const fs::path &out) {
    return run_program(corpus().root,
                       {"python3", "-c", zipfile_extract_script, corpus().archive.string(), out.string()});
  });
}

// One iteration per repetition, five repetitions; real time is reported because the work runs in a
// child, whose CPU time the parent's timer does not see.
#define TIMED(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
TIMED(BM_Untorvik_Test);
TIMED(BM_SevenZip_Test);
TIMED(BM_PythonZipfile_Test);
TIMED(BM_Untorvik_Extract);
TIMED(BM_SevenZip_Extract);
TIMED(BM_PythonZipfile_Extract);
TIMED(BM_Bsdtar_Extract);
TIMED(BM_Untorvik_ExtractEncrypted);
TIMED(BM_SevenZip_ExtractEncrypted);

// A benchmark that did not run leaves an empty list, whose median is 0; such peers are left out of
// the ratios.
void print_summary() {
  auto &t = timings();
  for (const char *job : {"test", "extract"}) {
    double ours = median(t[std::string("untorvik_") + job]);
    double seven = median(t[std::string("7zz_") + job]);
    double python = median(t[std::string("zipfile_") + job]);
    // Zero medians become 1e300 so std::min picks the faster peer that ran: ours 120 ms, 7zz 100
    // ms, zipfile 300 ms gives 1.20; with neither peer, 0.00 is printed.
    double best = std::min(seven > 0 ? seven : 1e300, python > 0 ? python : 1e300);
    std::printf("%-8s median ms: untorvik %.1f, 7zz %.1f, zipfile %.1f; untorvik / faster peer = %.2f\n", job,
                ours * 1e3, seven * 1e3, python * 1e3, best < 1e300 && best > 0 ? ours / best : 0.0);
  }
  {
    double ours = median(t["untorvik_extract"]);
    double seven = median(t["7zz_extract"]);
    double bsdtar = median(t["bsdtar_extract"]);
    // Printed only when all three extractions ran.
    if (ours > 0 && seven > 0 && bsdtar > 0)
      std::printf("extract median ms: bsdtar -x %.1f; untorvik / faster of 7zz x and bsdtar -x = %.2f\n",
                  bsdtar * 1e3, ours / std::min(seven, bsdtar));
  }
  double plain = median(t["untorvik_extract"]);
  double encrypted = median(t["untorvik_extract_encrypted"]);
  double seven = median(t["7zz_extract_encrypted"]);
  // encrypted / plain is the cost of decryption on the same tree; encrypted / seven compares the
  // two decrypting extractors.
  if (plain > 0 && encrypted > 0 && seven > 0)
    std::printf("encrypted extract median ms: untorvik %.1f, 7zz %.1f; untorvik encrypted / plain = %.2f, "
                "untorvik / 7zz = %.2f\n",
                encrypted * 1e3, seven * 1e3, encrypted / plain, encrypted / seven);
}

}  // namespace

int main(int argc, char **argv) { return run_benchmarks(argc, argv, print_summary); }

// Archives of many tiny files (written once per size by Python's zipfile,
// stored, the entries spread over folders of 1,000) listed, tested and
// extracted by the untorvik command and by `7zz`, `bsdtar` and Python's
// zipfile, each run a whole process. The summary gives per size, program and
// job the median wall time, the wall and CPU time and the peak memory per
// entry, how the time per entry grows from the smallest size to the largest
// (1.0 is linear; the CPU time shows it on a loaded machine, whose waits for
// a processor the wall time counts too), and the listing of the largest
// archive against the fastest peer's.
//
// SCALE_BENCH_SIZES (comma-separated entry counts, default
// 10000,100000,1000000) and SCALE_BENCH_REPETITIONS (default 3) choose the
// runs. SCALE_BENCH_FOLDER names a folder to work in (a memory file system
// keeps a shared disk's load out of the extraction figures); the archives
// written there are kept and used again by later runs. Without it a new
// temporary folder is used and removed at exit.
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

#include "bench_support.h"

namespace {

using namespace bench_support;

const char *const archive_writer = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr("d%04d/f%07d.txt" % (i // 1000, i), "tiny file %d\n" % i)
)";

const char *const zipfile_list = R"(
import sys, zipfile
out = sys.stdout
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    fields = (i.file_size, i.compress_size) + i.date_time + (i.filename,)
    out.write("%10d %10d %04d-%02d-%02d %02d:%02d:%02d %s\n" % fields)
)";
const char *const zipfile_test = "import sys, zipfile\nsys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)\n";
const char *const zipfile_extract = "import sys, zipfile\nzipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])\n";

enum class Job { list, test, extract };
const char *job_name(Job job) { return job == Job::list ? "list" : job == Job::test ? "test" : "extract"; }

std::vector<long> sizes() {
  std::vector<long> out;
  const char *text = std::getenv("SCALE_BENCH_SIZES");
  std::stringstream in(text ? text : "10000,100000,1000000");
  for (std::string item; std::getline(in, item, ',');)
    if (long n = std::atol(item.c_str()); n > 0) out.push_back(n);
  return out;
}

int repetitions() {
  const char *text = std::getenv("SCALE_BENCH_REPETITIONS");
  const int n = text ? std::atoi(text) : 3;
  return n > 0 ? n : 3;
}

const fs::path &work_folder() {
  static const fs::path folder = [] {
    if (const char *given = std::getenv("SCALE_BENCH_FOLDER")) {
      fs::create_directories(given);
      return fs::path(given);
    }
    fs::path f = fs::temp_directory_path() / ("scale-bench-" + std::to_string(getpid()));
    fs::create_directories(f);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(fs::temp_directory_path() / ("scale-bench-" + std::to_string(getpid())), ignored);
    });
    return f;
  }();
  return folder;
}

// The archive of `entries` tiny files, written on first use.
const fs::path &archive_of(long entries) {
  static std::map<long, fs::path> made;
  auto found = made.find(entries);
  if (found != made.end()) return found->second;
  const fs::path archive = work_folder() / ("tiny-" + std::to_string(entries) + ".zip");
  if (!fs::exists(archive) &&
      !run_program(work_folder(), {"python3", "-c", archive_writer, archive.string(), std::to_string(entries)}).ok)
    std::abort();
  return made[entries] = archive;
}

std::vector<std::string> command_for(const std::string &program, Job job, const fs::path &archive,
                                     const fs::path &out) {
  const std::string a = archive.string();
  if (program == "untorvik") {
    if (job == Job::list) return {UNTORVIK_COMMAND, "-l", a};
    if (job == Job::test) return {UNTORVIK_COMMAND, "-t", "-q", a};
    return {UNTORVIK_COMMAND, "-x", "-q", "-o", "-d", out.string(), a};
  }
  if (program == "7zz") {
    if (job == Job::list) return {"7zz", "l", a};
    if (job == Job::test) return {"7zz", "t", a};
    return {"7zz", "x", "-y", "-o" + out.string(), a};
  }
  if (program == "bsdtar") {
    if (job == Job::list) return {"bsdtar", "-tvf", a};
    // Decoding every entry to nowhere: bsdtar's way of testing.
    if (job == Job::test) return {"bsdtar", "-xOf", a};
    return {"bsdtar", "-xf", a, "-C", out.string()};
  }
  if (job == Job::list) return {"python3", "-c", zipfile_list, a};
  if (job == Job::test) return {"python3", "-c", zipfile_test, a};
  return {"python3", "-c", zipfile_extract, a, out.string()};
}

struct Figures {
  std::vector<double> seconds;
  std::vector<double> cpu_seconds;
  std::vector<double> peak_mib;
};

// Figures per (entries, program, job).
std::map<std::tuple<long, std::string, int>, Figures> &figures() {
  static std::map<std::tuple<long, std::string, int>, Figures> f;
  return f;
}

const std::vector<std::string> programs = {"untorvik", "7zz", "bsdtar", "zipfile"};

void run_job(benchmark::State &state, long entries, const std::string &program, Job job) {
  const fs::path &archive = archive_of(entries);
  const fs::path out = work_folder() / "out";
  Figures &f = figures()[{entries, program, static_cast<int>(job)}];
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    if (job == Job::extract) fs::create_directories(out);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = run_program(work_folder(), command_for(program, job, archive, out), true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok) state.SkipWithError("the run failed");
    f.seconds.push_back(seconds);
    f.cpu_seconds.push_back(r.cpu_seconds);
    f.peak_mib.push_back(r.peak_mib);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["peak_MiB"] = f.peak_mib.empty() ? 0 : f.peak_mib.back();
  fs::remove_all(out);
}

void register_all() {
  for (long entries : sizes())
    for (Job job : {Job::list, Job::test, Job::extract})
      for (const std::string &program : programs) {
        const std::string name = std::string("BM_") + job_name(job) + "/" + program + "/" + std::to_string(entries);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) { run_job(s, entries, program, job); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(repetitions());
      }
}

void print_summary() {
  const std::vector<long> all = sizes();
  std::printf("\n%10s  %-8s %-8s %10s %13s %13s %10s %13s\n", "entries", "job", "program", "median s",
              "wall us/entry", "CPU us/entry", "peak MiB", "peak B/entry");
  for (long entries : all)
    for (Job job : {Job::list, Job::test, Job::extract})
      for (const std::string &program : programs) {
        auto it = figures().find({entries, program, static_cast<int>(job)});
        if (it == figures().end() || it->second.seconds.empty()) continue;
        const double s = median(it->second.seconds);
        const double cpu = median(it->second.cpu_seconds);
        const double mib = median(it->second.peak_mib);
        std::printf("%10ld  %-8s %-8s %10.3f %13.2f %13.2f %10.1f %13.0f\n", entries, job_name(job), program.c_str(),
                    s, s * 1e6 / entries, cpu * 1e6 / entries, mib, mib * 1048576.0 / entries);
      }
  if (all.size() < 2) return;
  const long small = all.front(), large = all.back();
  std::printf("\ntime per entry at %ld entries / at %ld (1.0: linear), wall and CPU:\n", large, small);
  for (Job job : {Job::list, Job::test, Job::extract})
    for (const std::string &program : programs) {
      const auto a = figures().find({small, program, static_cast<int>(job)});
      const auto b = figures().find({large, program, static_cast<int>(job)});
      if (a == figures().end() || b == figures().end() || a->second.seconds.empty() || b->second.seconds.empty())
        continue;
      const double wall = (median(b->second.seconds) / large) / (median(a->second.seconds) / small);
      const double cpu = (median(b->second.cpu_seconds) / large) / (median(a->second.cpu_seconds) / small);
      std::printf("  %-8s %-8s %5.2f %5.2f\n", job_name(job), program.c_str(), wall, cpu);
    }
  double fastest_peer = 0;
  for (const std::string &program : programs) {
    if (program == "untorvik") continue;
    const auto it = figures().find({large, program, static_cast<int>(Job::list)});
    if (it == figures().end() || it->second.seconds.empty()) continue;
    const double s = median(it->second.seconds);
    if (fastest_peer == 0 || s < fastest_peer) fastest_peer = s;
  }
  const auto ours = figures().find({large, "untorvik", static_cast<int>(Job::list)});
  if (fastest_peer > 0 && ours != figures().end() && !ours->second.seconds.empty())
    std::printf("\nlisting %ld entries: untorvik / fastest peer = %.2f\n", large,
                median(ours->second.seconds) / fastest_peer);
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  return run_benchmarks(argc, argv, print_summary);
}

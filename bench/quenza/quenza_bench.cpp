// Quenza's performance figures on the offscreen Qt platform with the real
// libraries: start-up to the first painted main window, and listing archives
// of 10,000 and 65,535 entries into the grid, with the resident memory. Ends
// with a summary: the median times and how listing time grows with entries.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "headless/headless_toolkit.h"
#include "qt/qt_toolkit.h"
#include "system/library_binding.h"

namespace {

std::filesystem::path work_folder() {
  static std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                        ("quenza-bench-" + std::to_string(QCoreApplication::applicationPid()));
  return folder;
}

// Resident memory now and at its peak, in MiB, from /proc/self/status.
std::pair<double, double> resident_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  double now = 0;
  double peak = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024.0;
  }
  return {now, peak};
}

bool libraries_ready() {
  return quenza::library_function_available(false, "Torvik") && quenza::library_function_available(true, "Untorvik");
}

// An archive of `entries` small stored files, made once: New in the
// application, then one compression run over the folder with one include
// pattern (Add files would hand the library one pattern per file).
std::string archive_of(int entries) {
  static std::map<int, std::string> made;
  if (made.count(entries)) return made[entries];
  std::filesystem::path folder = work_folder() / ("files-" + std::to_string(entries));
  std::filesystem::create_directories(folder);
  for (int i = 0; i < entries; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'f');
    name.append(".txt");
    std::ofstream(folder / name) << i;
  }
  std::string archive = (work_folder() / ("list-" + std::to_string(entries) + ".zip")).string();
  quenza::HeadlessToolkit toolkit;
  quenza::FrmMain main(toolkit);
  main.load("");
  quenza::FileDialogResult target;
  target.files = {archive};
  target.title = std::filesystem::path(archive).filename().string();
  toolkit.dialog_answers.push_back(target);
  toolkit.click_menu("mnuFileNew");
  toolkit.click_menu("compression(1)");
  main.PrepareLibraries();
  quenza::bound::Torvik_ArchiveName(archive.c_str());
  quenza::bound::Torvik_Include(((folder / "*.txt").string()).c_str());
  quenza::bound::Torvik();
  std::filesystem::remove_all(folder);
  made[entries] = archive;
  return archive;
}

// Closes the splash as soon as it is up, on the next pass of the event loop.
void close_splash_when_shown() {
  auto *timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer] {
    QWidget *splash = QApplication::activeModalWidget();
    if (splash == nullptr) return;
    timer->stop();
    timer->deleteLater();
    splash->close();
  });
  timer->start(0);
}

void BM_StartupToFirstPaint(benchmark::State &state) {
  if (!libraries_ready()) return state.SkipWithError("libraries without their run entries");
  QString settings = QString::fromStdString((work_folder() / "settings.ini").string());
  for (auto _ : state) {
    quenza::QtToolkit toolkit(settings);
    quenza::FrmMain main(toolkit);
    close_splash_when_shown();
    main.load("");
    QImage painted = toolkit.main_window()->grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
  }
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ListArchiveIntoGrid(benchmark::State &state) {
  if (!libraries_ready()) return state.SkipWithError("libraries without their run entries");
  int entries = static_cast<int>(state.range(0));
  std::string archive = archive_of(entries);
  QString settings = QString::fromStdString((work_folder() / "settings.ini").string());
  quenza::QtToolkit toolkit(settings);
  quenza::FrmMain main(toolkit);
  close_splash_when_shown();
  main.load(archive);
  for (auto _ : state) {
    main.refresh();
    QCoreApplication::processEvents();
  }
  if (toolkit.grid().rows() != entries + 2) state.SkipWithError("the listing lacks entries");
  auto [now, peak] = resident_mib();
  state.counters["rows"] = toolkit.grid().rows() - 2;
  state.counters["rss_mib"] = now;
  state.counters["peak_rss_mib"] = peak;
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_ListArchiveIntoGrid)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the real milliseconds per iteration of every run, by benchmark, for
// the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const auto &run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        milliseconds[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of a benchmark's repetitions (its one run unless
  // --benchmark_repetitions is given); 0 when it did not run.
  double median(const std::string &name) const {
    auto found = milliseconds.find(name);
    if (found == milliseconds.end() || found->second.empty()) return 0;
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

  void print_summary() const {
    const double startup = median("BM_StartupToFirstPaint/iterations:10/real_time");
    const double small = median("BM_ListArchiveIntoGrid/10000/iterations:3/real_time");
    const double large = median("BM_ListArchiveIntoGrid/65535/iterations:3/real_time");
    std::printf("\n%-34s %10s %16s\n", "per run (median of repetitions)", "ms", "entries/s");
    std::printf("%-34s %10.1f\n", "start-up to first paint", startup);
    if (small > 0) std::printf("%-34s %10.1f %16.0f\n", "listing 10,000 entries", small, 10000 / small * 1e3);
    if (large > 0) std::printf("%-34s %10.1f %16.0f\n", "listing 65,535 entries", large, 65535 / large * 1e3);
    if (small > 0 && large > 0)
      std::printf("listing 65,535 / 10,000 entries: %.2f times the time for %.2f times the entries\n",
                  large / small, 6.5535);
  }

  std::map<std::string, std::vector<double>> milliseconds;
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  std::filesystem::remove_all(work_folder());
  return 0;
}

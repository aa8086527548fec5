// Worker scheduling: jobs for files as the selection finds them, then one
// job per entry in the order the run writes them, reusing the early jobs that
// still fit; the run's thread takes each entry's data as it reaches it.
#include "worker_scheduling.h"

#include <unordered_set>
#include <utility>

namespace torvik32 {
namespace {


}  // namespace

unsigned worker_threads(const TorvikState &s) {
  if (s.memory_input || s.memory_output || s.delete_entries || s.view) return 1;
  return s.threads != 0 ? s.threads : default_thread_count();
}

void WorkerSchedule::add_found(const std::vector<FoundItem> &found, const EntryPipeline &planner) {
  for (; given_ < found.size(); ++given_) {
    if (early_jobs_.count(found[given_].disk_path)) continue;
    early_jobs_.emplace(found[given_].disk_path, workers_->add(planner.job_for(entry_for(found[given_]))));
  }
}

int16_t WorkerSchedule::compress(EntryPipeline &pipeline, ArchiveEntry &entry, std::size_t job) {
  if (!workers_ || job == no_job) return pipeline.compress_entry(entry);
  const RecordedEntryData *recorded = workers_->take(job);
  int16_t result = pipeline.compress_entry(entry, recorded);
  workers_->release(job);
  return result;
}

void WorkerSchedule::cancel(std::size_t job) {
  if (workers_ && job != no_job) workers_->cancel(job);
}

void WorkerSchedule::start_workers(const EntryPipeline &pipeline, const std::vector<ArchiveEntry> &entries,
                                   const std::vector<FoundItem> &found, bool overwrite_never,
                                   std::vector<std::size_t> &entry_jobs, std::vector<std::size_t> &found_jobs) {
  entry_jobs.assign(entries.size(), no_job);
  found_jobs.assign(found.size(), no_job);
  if (!enabled()) return;
  start_worker_threads();
  // The jobs in the order the entries are written, which workers follow from now on.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const ArchiveEntry &entry = entries[k];
    // An entry still to be asked about is made ahead all the same; a No
    // throws its data away.
    if (!entry.selected || overwrite_never) continue;
    ArchiveEntry replacing = entry;
    replacing.dos_date_time = entry.file_dos_date_time;
    entry_jobs[k] = workers_->add(pipeline.job_for(replacing));
    order.push_back(entry_jobs[k]);
  }
  std::unordered_set<std::size_t> reused;
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (found[k].duplicate) continue;
    EntryJob job = pipeline.job_for(entry_for(found[k]));
    auto early = early_jobs_.find(found[k].disk_path);
    if (early != early_jobs_.end() && !reused.count(early->second) && workers_->job(early->second) == job) {
      found_jobs[k] = early->second;
      reused.insert(early->second);
    } else {
      found_jobs[k] = workers_->add(std::move(job));
    }
    order.push_back(found_jobs[k]);
  }
  for (const auto &[path, job] : early_jobs_)
    if (!reused.count(job)) workers_->cancel(job);
  early_jobs_.clear();
  if (order.size() < 2) {
    workers_.reset();
    entry_jobs.assign(entries.size(), no_job);
    found_jobs.assign(found.size(), no_job);
    return;
  }
  workers_->reorder(std::move(order));
}

void WorkerSchedule::start_worker_threads() {
  if (workers_ || !enabled()) return;
  // The run's thread compresses too, between writing entries, so one thread
  // fewer is started: more compressing threads than processors would only
  // take turns.
  workers_.emplace(threads_ - 1, EntryWorkers::budget_for(threads_), password_);
  workers_->help_while_waiting(encoder_);
  workers_->start();
}

}  // namespace torvik32

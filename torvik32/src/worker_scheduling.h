// Worker scheduling for a compression run: which new entries are compressed
// ahead on worker threads and in what order, from the files the selection
// finds to the entries as the run writes them, and what is given up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive_entry.h"
#include "deflate_encoder.h"
#include "entry_pipeline.h"
#include "entry_workers.h"
#include "file_selection.h"
#include "torvik_state.h"

namespace torvik32 {

// Threads that compress new entries: 1 when entries are not made ahead
// (memory input and output hold one entry).
unsigned worker_threads(const TorvikState &s);

// Which new entries workers compress ahead of the run's thread, and in what
// order; the run's thread takes each entry's data from them as it writes it.
class WorkerSchedule {
 public:
  // `threads` compressing threads: the run's own and workers; with fewer
  // than 2 nothing is made ahead. The run's thread helps with `encoder`
  // while it waits; `password` encrypts every entry when not empty.
  WorkerSchedule(unsigned threads, DeflateEncoder &encoder, const std::string &password)
      : threads_(threads), encoder_(encoder), password_(password) {}

  // True when entries are made ahead.
  bool enabled() const { return threads_ >= 2; }
  // Starts the workers, unless they run already or nothing is made ahead.
  void start_worker_threads();
  // While the selection still scans: gives workers the files found so far
  // that have no job yet, made as `planner` would make them.
  void add_found(const std::vector<FoundItem> &found, const EntryPipeline &planner);
  // Sets workers on the entries to compress ahead and gives each entry and
  // each found item its job (one no worker makes: compressed on the run's
  // thread). With `overwrite_never` no existing entry is replaced.
  void start_workers(const EntryPipeline &pipeline, const std::vector<ArchiveEntry> &entries,
                     const std::vector<FoundItem> &found, bool overwrite_never, std::vector<std::size_t> &entry_jobs,
                     std::vector<std::size_t> &found_jobs);
  // Compresses `entry` through `pipeline`, from what a worker made for `job` if it made it.
  int16_t compress(EntryPipeline &pipeline, ArchiveEntry &entry, std::size_t job);
  // `job` will not be written: what a worker made or makes for it is dropped.
  void cancel(std::size_t job);
  // Stops the workers and waits for them: no worker reads a source file any more.
  void stop() { workers_.reset(); }

 private:
  const unsigned threads_;
  DeflateEncoder &encoder_;
  const std::string &password_;
  // Workers compressing entries ahead, from the selection to the end of
  // write_entries; the jobs they were given while the selection ran, by path,
  // and how many found items were offered then.
  std::optional<EntryWorkers> workers_;
  std::unordered_map<std::string, std::size_t> early_jobs_;
  std::size_t given_ = 0;
};

}  // namespace torvik32

// Entries compressed ahead of the run on worker threads: each new entry's bytes
// depend only on its file and the run's options, so workers make them into
// memory while the run's thread writes the entries before them. A worker sends
// no message and writes nothing to the archive; it records what it did, and
// the run's thread replays that record in the entry's place, so the archive and
// every message come out as from a run without workers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/thread_safety.h"
#include "entry_data.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "torvik32.h"

namespace torvik32 {

// One entry's data as a worker made it.
struct RecordedEntryData {
  // The file as the worker found it before opening it; the run's thread uses
  // the record only while the file is still so.
  platform::Status source_status = platform::Status::ok;
  platform::FileIdentity source;
  // The host file the worker read; empty when it could not open one.
  std::string source_host;
  // The input file could not be opened; nothing else was done.
  bool open_failed = false;
  EntryDataResult result;
  // The producer's steps in order: a read of the input (value: the input
  // count before it) or a write (value: its size, taken from `bytes`).
  struct Step {
    uint64_t value;
    bool write;
  };
  std::vector<Step> steps;
  std::vector<uint8_t> bytes;
};

// An entry to compress: its file, and everything its bytes depend on.
struct EntryJob {
  std::string path;
  EntryDataPlan plan;
  uint16_t flags = 0;
  uint32_t size = 0;  // the file's size at selection
  bool operator==(const EntryJob &) const = default;
};

// Most threads a run compresses with.
inline constexpr unsigned max_threads = TORVIK_THREADS_MAX;

// An entry number that stands for none: the run's mark for an item that no
// worker makes, and the workers' while the run's thread waits for none.
inline constexpr std::size_t no_job = static_cast<std::size_t>(-1);

// The thread count a run uses when the caller sets none: the setting
// TORVIK_THREADS (1..64), else the number of processors (at most 64).
unsigned default_thread_count();

// What the threads of every EntryWorkers in the process have done so far:
// tests see from it that threads did the work they are there for.
struct WorkerCounts {
  uint64_t started = 0;             // entries a worker or the helping run's thread began
  uint64_t made_by_workers = 0;     // entries a worker thread made
  uint64_t made_while_waiting = 0;  // entries the run's thread made while it waited in take()
  uint64_t taken = 0;               // records take() handed to the run's thread
};
WorkerCounts worker_counts();
// Waits until `reached` holds for the counts, at most `limit`; whether it held.
bool wait_for_worker_counts(const std::function<bool(const WorkerCounts &)> &reached,
                            std::chrono::milliseconds limit);
// Waits until every EntryWorkers alive has started what it may and finished
// what it started (or is stopped). A test holds a run's thread here, in its
// callback, so that the run meets entries made ahead whatever the timing.
void wait_until_workers_settle();

class EntryWorkers {
 public:
  // Memory that entries made ahead may hold at once, for `threads` workers.
  static uint64_t budget_for(unsigned threads);
  // Memory held by one entry of `size` bytes while it waits: its data may
  // grow a little beyond its size when it does not shrink.
  static uint64_t reservation_for(uint64_t size);

  // `threads` workers (at least 1) that share `budget` bytes; `password`
  // encrypts every entry when not empty.
  EntryWorkers(unsigned threads, uint64_t budget, std::string password);
  // Stops the workers (an entry being made is given up) and waits for them.
  ~EntryWorkers();
  EntryWorkers(const EntryWorkers &) = delete;
  EntryWorkers &operator=(const EntryWorkers &) = delete;

  // Adds an entry; its number. Workers take entries in the order they were
  // added until reorder() gives the order the run writes them in. Entries too
  // large for the budget are left to the run's thread. Also while the workers run.
  std::size_t add(EntryJob job);
  // The entry `n` as it was added.
  const EntryJob &job(std::size_t n);
  // Starts the workers; they wait for entries until they are stopped.
  void start();
  // From now on workers take the entries in `order` (the order the run will
  // write them); entries left out are taken by no worker unless added again.
  void reorder(std::vector<std::size_t> order);
  // From now on, while take() waits for an entry being made, the calling
  // thread makes the next entries not yet started, as a worker would, with
  // `encoder` (its own, idle while it waits): the run's thread is then one of
  // the threads that compress.
  void help_while_waiting(DeflateEncoder &encoder);

  // The data of entry `n`, waiting while a worker is making it; null when the
  // run's thread compresses it itself (no worker has started it, it was too
  // large, the worker gave it up, or the file has changed since the worker
  // read it: the entry is made of the file as it stands when the run reaches
  // it). From then on no worker touches it.
  const RecordedEntryData *take(std::size_t n);
  // Waits until the workers have made or given up entry `n` (which they will
  // once the entries before it are released), at most `limit`; whether they
  // had. Tests use it to see what the workers did before the run's thread asks.
  bool wait_until_made(std::size_t n, std::chrono::milliseconds limit);
  // Frees what entry `n` holds, once its data has been written.
  void release(std::size_t n);
  // Entry `n` will not be written (its old entry is kept): no worker starts
  // it, one making it stops, and what it holds is freed.
  void cancel(std::size_t n);
  // Memory the entries started and not yet freed hold against the budget.
  uint64_t held();
  // No entry starts from now on, and those being made are given up; the
  // destructor then only waits for the threads.
  void stop();

 private:
  enum class State { waiting, running, done, given_up, own_thread, finished };
  struct Job {
    EntryJob job;
    uint64_t reservation = 0;
    State state = State::waiting;
    // Read by the worker making it between its steps.
    std::atomic<bool> cancelled{false};
    bool holds = false;  // its reservation counts against the budget
    RecordedEntryData data;
  };
  struct Stopped {};

  // What the run's thread makes entries with while it helps.
  struct Helper {
    Helper(DeflateEncoder &encoder, const std::string &password);
    EntryDataProducer producer;
    platform::File input;
  };

  friend void wait_until_workers_settle();

  void work();
  // The next entry in order, when the budget allows it to start and its
  // reservation is at most `largest`; null otherwise.
  Job *next_to_start(uint64_t largest) REQUIRES(lock_);
  // Marks that entry as running and gives its number.
  bool claim(std::size_t &n, uint64_t largest) REQUIRES(lock_);
  bool next_job(common::MutexLock &lock, std::size_t &n) REQUIRES(lock_);
  // Makes the claimed entry `n` with the lock released, then records how it
  // ended; `worker`: on a worker thread, not the run's.
  void run_claimed(std::size_t n, EntryDataProducer &producer, platform::File &input, bool worker)
      REQUIRES(lock_);
  void make(Job &job, EntryDataProducer &producer, platform::File &input);
  void free_job(Job &job) REQUIRES(lock_);
  // Nothing more will start until something is freed, added or reordered,
  // and nothing is being made.
  bool settled() REQUIRES(lock_);

  const unsigned threads_;
  const uint64_t budget_;
  const std::string password_;

  common::Mutex lock_;
  std::condition_variable work_ready_;  // a job may start, or stop
  std::condition_variable job_done_;    // a running job has ended
  std::condition_variable settled_;     // settled() may have become true
  // A running job, its record included, is its maker's alone; a done one the
  // run's thread's alone. The rest of a job, and everything here, is guarded.
  std::deque<Job> jobs_ GUARDED_BY(lock_);
  std::vector<std::size_t> order_ GUARDED_BY(lock_);  // the order workers take jobs in
  std::size_t next_ GUARDED_BY(lock_) = 0;            // no job of order_ before it is waiting
  uint64_t held_ GUARDED_BY(lock_) = 0;               // reservations of running and done jobs
  std::size_t running_ GUARDED_BY(lock_) = 0;         // jobs being made
  unsigned started_ GUARDED_BY(lock_) = 0;            // worker threads started
  std::size_t awaited_ GUARDED_BY(lock_) = no_job;  // the job the run's thread waits for
  // Also read by makers between their steps, without the lock.
  std::atomic<bool> stop_{false};
  // Emptied buffers of freed entries, for the next entries to record into.
  struct Spare {
    std::vector<uint8_t> bytes;
    std::vector<RecordedEntryData::Step> steps;
  };
  std::vector<Spare> spares_ GUARDED_BY(lock_);
  DeflateEncoder *helper_encoder_ GUARDED_BY(lock_) = nullptr;  // set: the run's thread helps
  std::unique_ptr<Helper> helper_ GUARDED_BY(lock_);
  // Only the thread that owns the workers starts and joins them.
  std::vector<std::thread> workers_;
};

}  // namespace torvik32

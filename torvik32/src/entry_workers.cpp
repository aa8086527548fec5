// The workers that make entries ahead of the run: they take the entries in the
// run's order while the memory budget allows, and record each entry's reads
// and writes for the run's thread to replay.
#include "entry_workers.h"

#include <algorithm>
#include <system_error>

#include "platform/processors.h"

namespace torvik32 {
namespace {

constexpr uint64_t mebibyte = 1024 * 1024;
// The largest entry (its reservation) the run's thread makes while it waits.
constexpr uint64_t helped_entry_limit = 2 * mebibyte;

// Thrown from a recording step when the entry is no longer wanted or has
// outgrown its reservation: the worker gives it up.
struct GiveUp {};

// Records a worker's steps and bytes, within the entry's reservation.
class RecordingSink final : public EntryDataSink {
 public:
  RecordingSink(RecordedEntryData &data, uint64_t limit, const std::atomic<bool> &cancelled,
                const std::atomic<bool> &stop)
      : data_(data), limit_(limit), cancelled_(cancelled), stop_(stop) {}

  void before_read(uint64_t input_count) override {
    if (cancelled_.load(std::memory_order_relaxed) || stop_.load(std::memory_order_relaxed)) throw GiveUp{};
    data_.steps.push_back({input_count, false});
  }

  void write(const uint8_t *bytes, std::size_t size) override {
    // A file that grew since it was selected may not fit: the run's thread
    // then compresses it as it stands.
    if (size > limit_ - data_.bytes.size()) throw GiveUp{};
    data_.bytes.insert(data_.bytes.end(), bytes, bytes + size);
    data_.steps.push_back({size, true});
  }

 private:
  RecordedEntryData &data_;
  const uint64_t limit_;
  const std::atomic<bool> &cancelled_;
  const std::atomic<bool> &stop_;
};

// The counts of what worker threads did, and the EntryWorkers alive, for
// tests. Two locks: a test waiting for workers to settle holds the second
// while the workers count their entries under the first.
struct Counting {
  common::Mutex lock;
  std::condition_variable changed;
  WorkerCounts counts GUARDED_BY(lock);
};
Counting &counting() {
  static Counting c;
  return c;
}

void count(uint64_t WorkerCounts::*field) {
  Counting &c = counting();
  {
    common::MutexLock guard(c.lock);
    ++(c.counts.*field);
  }
  c.changed.notify_all();
}

struct Alive {
  common::Mutex lock;
  std::vector<EntryWorkers *> workers GUARDED_BY(lock);
};
Alive &alive() {
  static Alive a;
  return a;
}

}  // namespace

WorkerCounts worker_counts() {
  Counting &c = counting();
  common::MutexLock guard(c.lock);
  return c.counts;
}

bool wait_for_worker_counts(const std::function<bool(const WorkerCounts &)> &reached,
                            std::chrono::milliseconds limit) {
  Counting &c = counting();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  common::MutexLock guard(c.lock);
  while (!reached(c.counts))
    if (!guard.wait_until(c.changed, deadline)) return reached(c.counts);
  return true;
}

void wait_until_workers_settle() {
  Alive &a = alive();
  common::MutexLock guard(a.lock);
  for (EntryWorkers *workers : a.workers) {
    common::MutexLock lock(workers->lock_);
    while (!workers->settled()) lock.wait(workers->settled_);
  }
}

unsigned default_thread_count() {
  if (unsigned set = platform::thread_count_setting(max_threads)) return set;
  return std::min(platform::processor_count(), max_threads);
}

uint64_t EntryWorkers::budget_for(unsigned threads) {
  return std::clamp<uint64_t>(uint64_t{threads} * 16 * mebibyte, 32 * mebibyte, 256 * mebibyte);
}

uint64_t EntryWorkers::reservation_for(uint64_t size) {
  // Deflate that does not pay sends stored blocks of at least 4 KiB with 5
  // header bytes each; the encryption header adds 12 bytes.
  return size + size / 256 + 1024;
}

EntryWorkers::EntryWorkers(unsigned threads, uint64_t budget, std::string password)
    : threads_(std::max(threads, 1u)), budget_(budget), password_(std::move(password)) {
  Alive &a = alive();
  common::MutexLock guard(a.lock);
  a.workers.push_back(this);
}

void EntryWorkers::help_while_waiting(DeflateEncoder &encoder) {
  common::MutexLock guard(lock_);
  helper_encoder_ = &encoder;
}

EntryWorkers::Helper::Helper(DeflateEncoder &encoder, const std::string &password) : producer(encoder, password) {}

void EntryWorkers::stop() {
  {
    common::MutexLock guard(lock_);
    stop_ = true;
  }
  work_ready_.notify_all();
  settled_.notify_all();
}

EntryWorkers::~EntryWorkers() {
  stop();
  for (auto &worker : workers_) worker.join();
  Alive &a = alive();
  common::MutexLock guard(a.lock);
  std::erase(a.workers, this);
}

std::size_t EntryWorkers::add(EntryJob job) {
  std::size_t n;
  {
    common::MutexLock guard(lock_);
    Job &added = jobs_.emplace_back();
    added.job = std::move(job);
    added.reservation = reservation_for(added.job.size);
    // A folder has no data; an entry this large would leave no room for others.
    if (added.job.plan.directory || added.reservation > budget_ / 2) added.state = State::own_thread;
    n = jobs_.size() - 1;
    order_.push_back(n);
  }
  work_ready_.notify_one();
  return n;
}

const EntryJob &EntryWorkers::job(std::size_t n) {
  common::MutexLock guard(lock_);
  return jobs_[n].job;
}

void EntryWorkers::reorder(std::vector<std::size_t> order) {
  {
    common::MutexLock guard(lock_);
    order_ = std::move(order);
    next_ = 0;
  }
  work_ready_.notify_all();
}

void EntryWorkers::start() {
  for (unsigned k = 0; k < threads_; ++k) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
      // Fewer workers: the run's thread compresses what none of them takes.
      break;
    }
  }
  common::MutexLock guard(lock_);
  started_ = static_cast<unsigned>(workers_.size());
}

EntryWorkers::Job *EntryWorkers::next_to_start(uint64_t largest) {
  if (stop_) return nullptr;
  while (next_ < order_.size() && jobs_[order_[next_]].state != State::waiting) ++next_;
  if (next_ >= order_.size()) return nullptr;
  Job &job = jobs_[order_[next_]];
  // Entries start in order; the next one waits until the run has written
  // enough of those made before it.
  if (held_ != 0 && held_ + job.reservation > budget_) return nullptr;
  if (job.reservation > largest) return nullptr;
  return &job;
}

bool EntryWorkers::settled() {
  if (stop_ || started_ == 0) return true;
  return running_ == 0 && !next_to_start(budget_);
}

bool EntryWorkers::claim(std::size_t &n, uint64_t largest) {
  Job *next = next_to_start(largest);
  if (!next) return false;
  Job &job = *next;
  job.state = State::running;
  ++running_;
  if (!spares_.empty()) {
    job.data.bytes = std::move(spares_.back().bytes);
    job.data.steps = std::move(spares_.back().steps);
    spares_.pop_back();
  }
  job.holds = true;
  held_ += job.reservation;
  n = order_[next_++];
  count(&WorkerCounts::started);
  return true;
}

bool EntryWorkers::next_job(common::MutexLock &lock, std::size_t &n) {
  for (;;) {
    if (stop_) return false;
    if (claim(n, budget_)) return true;
    lock.wait(work_ready_);
  }
}

void EntryWorkers::run_claimed(std::size_t n, EntryDataProducer &producer, platform::File &input, bool worker) {
  Job &job = jobs_[n];
  lock_.unlock();
  bool made = false;
  try {
    make(job, producer, input);
    made = true;
  } catch (...) {
    // Given up (not wanted, too large, out of memory): the run's thread
    // compresses the entry itself if it still needs it.
  }
  input.close();
  lock_.lock();
  // Freed memory can let a waiting worker start.
  const bool frees = job.cancelled || !made;
  if (job.cancelled) {
    free_job(job);
    job.state = State::finished;
  } else if (made) {
    job.state = State::done;
    count(worker ? &WorkerCounts::made_by_workers : &WorkerCounts::made_while_waiting);
  } else {
    free_job(job);
    job.state = State::given_up;
  }
  // Only the job the run's thread waits for wakes it.
  if (n == awaited_) job_done_.notify_all();
  if (frees) work_ready_.notify_all();
  if (--running_ == 0) settled_.notify_all();
}

void EntryWorkers::make(Job &job, EntryDataProducer &producer, platform::File &input) {
  RecordedEntryData &data = job.data;
  if (job.cancelled || stop_) throw GiveUp{};
  // The identity of the file opened, taken before its first byte is read:
  // a file that changes from then on no longer has it.
  if (!platform::succeeded(input.open(job.job.path, platform::OpenMode::read))) {
    data.source_status = platform::file_identity(job.job.path, data.source);
    data.open_failed = true;
    return;
  }
  data.source_status = input.identity(data.source);
  data.source_host = input.host_path();
  data.bytes.reserve(static_cast<std::size_t>(job.reservation));
  RecordingSink sink(data, job.reservation, job.cancelled, stop_);
  auto read = [&input](uint8_t *buffer, uint32_t length) -> int64_t {
    std::size_t got = input.read(buffer, length);
    if (got == 0 && input.failed()) return -1;
    return static_cast<int64_t>(got);
  };
  data.result = producer.produce(job.job.plan, job.job.flags, read, sink);
}

void EntryWorkers::work() {
  DeflateEncoder encoder;
  EntryDataProducer producer(encoder, password_);
  platform::File input;
  common::MutexLock lock(lock_);
  for (;;) {
    std::size_t n = 0;
    if (!next_job(lock, n)) return;
    run_claimed(n, producer, input, true);
  }
}

void EntryWorkers::free_job(Job &job) {
  // Buffers of ordinary size are kept for the next entries: most entries are
  // small, and allocating for each costs more than making it.
  constexpr std::size_t kept_capacity = 1024 * 1024;
  if (spares_.size() < threads_ + 2 && job.data.bytes.capacity() <= kept_capacity &&
      job.data.steps.capacity() * sizeof(RecordedEntryData::Step) <= kept_capacity) {
    job.data.bytes.clear();
    job.data.steps.clear();
    spares_.push_back({std::move(job.data.bytes), std::move(job.data.steps)});
  }
  job.data = RecordedEntryData{};
  if (job.holds) {
    held_ -= job.reservation;
    job.holds = false;
  }
}

const RecordedEntryData *EntryWorkers::take(std::size_t n) {
  common::MutexLock lock(lock_);
  Job &job = jobs_[n];
  if (job.state == State::waiting) {
    job.state = State::own_thread;
    settled_.notify_all();
    return nullptr;
  }
  while (job.state == State::running) {
    std::size_t later = 0;
    // Rather than sleep, the run's thread makes a later entry the way a
    // worker would; the one it waits for is written once both are made. Only
    // a small one: meanwhile the run sends no message and cannot be stopped.
    if (helper_encoder_ && claim(later, helped_entry_limit)) {
      if (!helper_) helper_ = std::make_unique<Helper>(*helper_encoder_, password_);
      run_claimed(later, helper_->producer, helper_->input, false);
      continue;
    }
    awaited_ = n;
    while (job.state == State::running) lock.wait(job_done_);
    awaited_ = no_job;
  }
  if (job.state != State::done) return nullptr;
  // Done jobs are only the run's thread's to touch.
  lock.unlock();
  platform::FileIdentity now;
  platform::Status status = job.data.source_host.empty() ? platform::file_identity(job.job.path, now)
                                                         : platform::host_file_identity(job.data.source_host, now);
  lock.lock();
  if (status != job.data.source_status || (platform::succeeded(status) && !(now == job.data.source))) {
    free_job(job);
    job.state = State::given_up;
    work_ready_.notify_all();
    return nullptr;
  }
  count(&WorkerCounts::taken);
  return &job.data;
}

bool EntryWorkers::wait_until_made(std::size_t n, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  common::MutexLock lock(lock_);
  Job &job = jobs_[n];
  awaited_ = n;
  bool in_time = true;
  while (in_time && (job.state == State::waiting || job.state == State::running))
    in_time = lock.wait_until(job_done_, deadline);
  awaited_ = no_job;
  return job.state != State::waiting && job.state != State::running;
}

uint64_t EntryWorkers::held() {
  common::MutexLock guard(lock_);
  return held_;
}

void EntryWorkers::release(std::size_t n) {
  {
    common::MutexLock guard(lock_);
    Job &job = jobs_[n];
    if (job.state != State::done) return;
    free_job(job);
    job.state = State::finished;
  }
  work_ready_.notify_all();
}

void EntryWorkers::cancel(std::size_t n) {
  {
    common::MutexLock guard(lock_);
    Job &job = jobs_[n];
    switch (job.state) {
      case State::waiting:
        job.state = State::finished;
        settled_.notify_all();
        return;
      case State::running:
        job.cancelled = true;
        return;
      case State::done:
        free_job(job);
        job.state = State::finished;
        break;
      default:
        return;
    }
  }
  work_ready_.notify_all();
}

}  // namespace torvik32

// The workers that make entries ahead: what they record is what the run's
// thread would make, entries too large or changed are left to the run's
// thread, and cancelled or released entries free the memory budget. Named
// pipes stand for files whose reading the test holds back, so that what runs
// when is set by the test, not by the scheduler.
#include "entry_workers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <latch>
#include <random>
#include <thread>

#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;
using torvik32::EntryJob;
using torvik32::EntryWorkers;
using torvik32::RecordedEntryData;
using torvik32::WorkerCounts;

// How long a test waits for what the workers will do at once, before it
// fails instead of hanging: only broken workers take that long.
constexpr std::chrono::seconds patience{30};

// "prefix" n "suffix", built up in place.
std::string numbered(const char *prefix, long n, const char *suffix = "") {
  std::string out(prefix);
  out += std::to_string(n);
  out += suffix;
  return out;
}

std::string sample(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  // Half text-like, half noise: both Deflate paths.
  for (std::size_t k = 0; k < size; ++k)
    out[k] = k % 4096 < 2048 ? static_cast<char>('a' + generator() % 8) : static_cast<char>(generator());
  return out;
}

// Records like a worker does, for making the same entry on this thread.
class Recorder final : public torvik32::EntryDataSink {
 public:
  explicit Recorder(RecordedEntryData &data) : data_(data) {}
  void before_read(uint64_t count) override { data_.steps.push_back({count, false}); }
  void write(const uint8_t *bytes, std::size_t size) override {
    data_.bytes.insert(data_.bytes.end(), bytes, bytes + size);
    data_.steps.push_back({size, true});
  }

 private:
  RecordedEntryData &data_;
};

// The writing end of a named pipe: opening it waits until a worker has
// opened the reading end, so the worker is then making that entry, and
// blocks reading until the test writes.
class PipeWriter {
 public:
  explicit PipeWriter(const fs::path &pipe) {
    // A reader that gave up before the test writes must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    fd_ = ::open(pipe.c_str(), O_WRONLY);
  }
  ~PipeWriter() { close(); }
  PipeWriter(const PipeWriter &) = delete;
  PipeWriter &operator=(const PipeWriter &) = delete;
  bool opened() const { return fd_ >= 0; }
  // Writes `bytes` and closes: the reader then reads them and the end.
  void finish(const std::string &bytes) {
    if (fd_ >= 0 && !bytes.empty()) {
      ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      (void)written;  // a reader that gave up takes nothing
    }
    close();
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Counts since `before`, field by field.
WorkerCounts since(const WorkerCounts &before) {
  WorkerCounts now = torvik32::worker_counts();
  return {now.started - before.started, now.made_by_workers - before.made_by_workers,
          now.made_while_waiting - before.made_while_waiting, now.taken - before.taken};
}

class WorkersTest : public TorvikSandbox {
 protected:
  EntryJob job(const fs::path &file, int level = 2, bool stored = false) {
    EntryJob j;
    j.path = lib(file);
    j.plan.level = level;
    j.plan.stored = stored;
    j.flags = 8;
    j.size = static_cast<uint32_t>(fs::file_size(file));
    return j;
  }

  // A named pipe standing for a file of `size` bytes.
  std::pair<fs::path, EntryJob> pipe_job(const std::string &name, uint32_t size, int level = 2) {
    fs::path pipe = work() / name;
    EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EntryJob j;
    j.path = lib(pipe);
    j.plan.level = level;
    j.flags = 8;
    j.size = size;
    return {pipe, j};
  }

  // Expects `data` to be what the run's thread makes of `content` itself.
  void expect_made_as_here(const RecordedEntryData *data, const EntryJob &j, const std::string &content) {
    ASSERT_NE(data, nullptr);
    RecordedEntryData here = made_here(j, content);
    EXPECT_FALSE(data->open_failed);
    EXPECT_TRUE(data->bytes == here.bytes);
    ASSERT_EQ(data->steps.size(), here.steps.size());
    for (std::size_t k = 0; k < here.steps.size(); ++k) {
      EXPECT_EQ(data->steps[k].value, here.steps[k].value) << "step " << k;
      EXPECT_EQ(data->steps[k].write, here.steps[k].write) << "step " << k;
    }
    EXPECT_EQ(data->result.crc32, here.result.crc32);
    EXPECT_EQ(data->result.method, here.result.method);
    EXPECT_EQ(data->result.flags, here.result.flags);
    EXPECT_EQ(data->result.internal_attributes, here.result.internal_attributes);
    EXPECT_EQ(data->result.input_count, content.size());
    EXPECT_EQ(data->result.data_size, here.result.data_size);
  }

  RecordedEntryData made_here(const EntryJob &j, const std::string &content) {
    torvik32::DeflateEncoder encoder;
    torvik32::EntryDataProducer producer(encoder);
    RecordedEntryData data;
    Recorder sink(data);
    std::size_t at = 0;
    auto read = [&](uint8_t *buffer, uint32_t length) -> int64_t {
      std::size_t n = std::min<std::size_t>(length, content.size() - at);
      std::memcpy(buffer, content.data() + at, n);
      at += n;
      return static_cast<int64_t>(n);
    };
    data.result = producer.produce(j.plan, j.flags, read, sink);
    return data;
  }
};

TEST_F(WorkersTest, RecordsWhatTheRunsThreadWouldMake) {
  std::vector<std::string> contents;
  std::vector<EntryJob> jobs;
  EntryWorkers workers(3, EntryWorkers::budget_for(3), "");
  for (int i = 0; i < 12; ++i) {
    contents.push_back(sample(static_cast<std::size_t>(i) * 23000, static_cast<unsigned>(i)));
    fs::path file = make_file(numbered("f", i), contents.back());
    jobs.push_back(job(file, 1 + i % 3, i % 4 == 3));
    EXPECT_EQ(workers.add(jobs.back()), static_cast<std::size_t>(i));
  }
  const WorkerCounts before = torvik32::worker_counts();
  workers.start();
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    // Even entries once made; odd ones at once, when a worker may still be
    // making one (take() waits) or none has started it (no record).
    if (i % 2 == 0) {
      ASSERT_TRUE(workers.wait_until_made(i, patience));
      expect_made_as_here(workers.take(i), jobs[i], contents[i]);
    } else if (const RecordedEntryData *data = workers.take(i)) {
      expect_made_as_here(data, jobs[i], contents[i]);
    }
    workers.release(i);
  }
  EXPECT_GE(since(before).made_by_workers, 6u);
}

// The run's thread makes later entries while it waits for one being made:
// whoever made an entry, its record is what the run's thread would make.
TEST_F(WorkersTest, TheRunsThreadHelpsWhileItWaits) {
  torvik32::DeflateEncoder own;
  EntryWorkers workers(1, EntryWorkers::budget_for(2), "");
  workers.help_while_waiting(own);
  // The one worker is held in the first entry, a pipe, until the run's
  // thread has made all the others.
  auto [pipe, first] = pipe_job("pipe", 4000);
  workers.add(first);
  std::vector<std::string> contents;
  std::vector<EntryJob> jobs;
  for (int i = 1; i <= 6; ++i) {
    contents.push_back(sample(3000 + 500 * i, static_cast<unsigned>(i) + 100));
    jobs.push_back(job(make_file(numbered("h", i), contents.back()), 1 + i % 3));
    workers.add(jobs.back());
  }
  const WorkerCounts before = torvik32::worker_counts();
  std::latch first_started(1);
  bool helped = false;
  std::thread writer([&, pipe = pipe] {
    PipeWriter gate(pipe);
    first_started.count_down();
    helped = torvik32::wait_for_worker_counts(
        [&](const WorkerCounts &c) { return c.made_while_waiting >= before.made_while_waiting + 6; }, patience);
    gate.finish(sample(4000, 99));
  });
  workers.start();
  first_started.wait();
  workers.take(0);  // the pipe's record is dropped or used: either way it was waited for
  writer.join();
  EXPECT_TRUE(helped);
  const WorkerCounts work = since(before);
  EXPECT_EQ(work.made_while_waiting, 6u);
  EXPECT_EQ(work.made_by_workers, 1u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i + 1);
    expect_made_as_here(workers.take(i + 1), jobs[i], contents[i]);
    workers.release(i + 1);
  }
}

TEST_F(WorkersTest, EntriesTooLargeForTheBudgetAreLeftToTheRunsThread) {
  fs::path small = make_file("small", sample(1000, 1));
  fs::path large = make_file("large", sample(300000, 2));
  EntryWorkers workers(2, 400000, "");  // at most 200,000 bytes an entry
  workers.add(job(small));
  workers.add(job(large));
  workers.add(job(small));
  workers.start();
  ASSERT_TRUE(workers.wait_until_made(0, patience));
  ASSERT_TRUE(workers.wait_until_made(2, patience));
  EXPECT_NE(workers.take(0), nullptr);
  workers.release(0);
  EXPECT_EQ(workers.take(1), nullptr);
  const RecordedEntryData *third = workers.take(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->result.input_count, 1000u);
}

TEST_F(WorkersTest, FileThatGrewBeyondItsReservationIsGivenUp) {
  fs::path file = make_file("grows", "short");
  EntryJob j = job(file, 0, true);
  make_file("grows", sample(100000, 3));  // after selection: much larger
  EntryWorkers workers(1, EntryWorkers::budget_for(1), "");
  workers.add(j);
  workers.add(job(make_file("other", "x")));
  workers.start();
  ASSERT_TRUE(workers.wait_until_made(0, patience));
  EXPECT_EQ(workers.take(0), nullptr);
  ASSERT_TRUE(workers.wait_until_made(1, patience));
  EXPECT_NE(workers.take(1), nullptr);
}

// What happens to the file, and when; whether the worker's record is still
// of the file as it stands when the run's thread takes it.
struct FileChange {
  const char *name;
  bool before_the_worker;  // between selection and the worker opening it
  std::function<void(const fs::path &)> apply;
  bool record_used;
};

class RecordUse : public WorkersTest, public testing::WithParamInterface<FileChange> {};

TEST_P(RecordUse, RecordIsUsedOnlyWhileTheFileIsAsTheWorkerFoundIt) {
  const FileChange &change = GetParam();
  fs::path file = make_file("b", sample(5000, 5));
  EntryWorkers workers(1, EntryWorkers::budget_for(1), "");
  workers.add(job(file));
  if (change.before_the_worker) change.apply(file);
  workers.start();
  ASSERT_TRUE(workers.wait_until_made(0, patience));
  if (!change.before_the_worker) change.apply(file);
  const RecordedEntryData *data = workers.take(0);
  if (!change.record_used) {
    EXPECT_EQ(data, nullptr);
    return;
  }
  ASSERT_NE(data, nullptr);
  const std::string now = read_host(file);
  EXPECT_EQ(data->result.input_count, now.size());
  EXPECT_EQ(data->result.crc32, crc32(0, reinterpret_cast<const Bytef *>(now.data()), static_cast<uInt>(now.size())));
}

void rewrite(const fs::path &file, const std::string &content) { std::ofstream(file, std::ios::binary) << content; }

INSTANTIATE_TEST_SUITE_P(
    Changes, RecordUse,
    testing::Values(
        FileChange{"Unchanged", false, [](const fs::path &) {}, true},
        FileChange{"RewrittenBeforeTheWorkerOpenedIt", true, [](const fs::path &f) { rewrite(f, sample(5500, 6)); },
                   true},
        FileChange{"RewrittenAfterTheWorkerReadIt", false, [](const fs::path &f) { rewrite(f, sample(5500, 6)); },
                   false},
        // Same size, and maybe the same times: another file all the same.
        FileChange{"ReplacedByAnotherOfTheSameSize", false,
                   [](const fs::path &f) {
                     rewrite(f.parent_path() / "other", sample(5000, 7));
                     fs::rename(f.parent_path() / "other", f);
                   },
                   false},
        FileChange{"Removed", false, [](const fs::path &f) { fs::remove(f); }, false}),
    [](const testing::TestParamInfo<FileChange> &info) { return std::string(info.param.name); });

TEST_F(WorkersTest, MissingFileIsRecordedAsNotOpened) {
  fs::path a = make_file("a", "a");
  fs::path gone = make_file("gone", "g");
  EntryJob j = job(gone);
  fs::remove(gone);
  EntryWorkers workers(1, EntryWorkers::budget_for(1), "");
  workers.add(job(a));
  workers.add(j);
  workers.start();
  ASSERT_TRUE(workers.wait_until_made(0, patience));
  const RecordedEntryData *first = workers.take(0);
  ASSERT_NE(first, nullptr);
  workers.release(0);
  ASSERT_TRUE(workers.wait_until_made(1, patience));
  const RecordedEntryData *missing = workers.take(1);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->open_failed);
}

TEST_F(WorkersTest, CancelledAndReleasedEntriesFreeTheBudgetForTheRest) {
  // Room for two entries at a time: each of the others starts only once a
  // released or cancelled one has given its memory back.
  const uint64_t reservation = EntryWorkers::reservation_for(50000);
  EntryWorkers workers(3, 2 * reservation + 10, "");
  std::vector<EntryJob> jobs;
  for (int i = 0; i < 8; ++i) jobs.push_back(job(make_file(numbered("f", i), sample(50000, 10u + i))));
  // Entry 3 is a pipe: it is cancelled while a worker is making it.
  auto [pipe, held_back] = pipe_job("pipe", 50000);
  jobs[3] = held_back;
  for (auto &j : jobs) workers.add(j);
  const WorkerCounts before = torvik32::worker_counts();
  auto take_and_release = [&](std::size_t n) {
    const RecordedEntryData *data = workers.take(n);
    ASSERT_NE(data, nullptr) << n;
    EXPECT_EQ(data->result.input_count, 50000u) << n;
    workers.release(n);
  };
  workers.start();
  ASSERT_TRUE(workers.wait_until_made(0, patience));
  ASSERT_TRUE(workers.wait_until_made(1, patience));
  EXPECT_EQ(workers.held(), 2 * reservation);
  EXPECT_EQ(since(before).started, 2u);

  // Released after it was written: entry 2 starts.
  take_and_release(0);
  ASSERT_TRUE(workers.wait_until_made(2, patience));
  // Cancelled once made: entry 3 starts, and is cancelled while being made.
  workers.cancel(1);
  ASSERT_TRUE(torvik32::wait_for_worker_counts(
      [&](const WorkerCounts &c) { return c.started >= before.started + 4; }, patience));
  {
    PipeWriter gate(pipe);
    ASSERT_TRUE(gate.opened());
    workers.cancel(3);
    gate.finish(sample(1000, 3));
  }
  ASSERT_TRUE(workers.wait_until_made(4, patience));
  // Cancelled before it started: it never starts, and entry 6 comes after 4.
  workers.cancel(5);
  take_and_release(2);
  ASSERT_TRUE(workers.wait_until_made(6, patience));
  take_and_release(4);
  ASSERT_TRUE(workers.wait_until_made(7, patience));
  take_and_release(6);
  take_and_release(7);

  EXPECT_EQ(workers.held(), 0u);
  const WorkerCounts work = since(before);
  EXPECT_EQ(work.started, 7u);  // all but entry 5
  EXPECT_EQ(work.made_by_workers, 6u);  // and but entry 3
}

TEST_F(WorkersTest, StoppingWhileEntriesAreMadeLeavesNothingRunning) {
  const WorkerCounts before = torvik32::worker_counts();
  {
    EntryWorkers workers(2, EntryWorkers::budget_for(2), "password");
    // Both workers are held in an entry each, a pipe, while it is stopped.
    auto [first_pipe, first] = pipe_job("first", 20000);
    auto [second_pipe, second] = pipe_job("second", 20000);
    workers.add(first);
    workers.add(second);
    for (int i = 0; i < 6; ++i) workers.add(job(make_file(numbered("f", i), sample(200000, 30u + i))));
    workers.start();
    PipeWriter a(first_pipe), b(second_pipe);
    ASSERT_TRUE(a.opened() && b.opened());
    workers.stop();
    // Their entries could now be made to the end; the workers give them up.
    a.finish(sample(20000, 1));
    b.finish(sample(20000, 2));
  }
  const WorkerCounts work = since(before);
  EXPECT_EQ(work.started, 2u);  // nothing started once stopped
  EXPECT_EQ(work.made_by_workers, 0u);
}

}  // namespace

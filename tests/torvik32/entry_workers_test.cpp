// The workers that make entries ahead: what they record is what the run's
// thread would make, entries too large or changed are left to the run's
// thread, and cancelled or released entries free the memory budget.
#include "entry_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;
using torvik32::EntryJob;
using torvik32::EntryWorkers;
using torvik32::RecordedEntryData;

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
  workers.start();
  int made_by_workers = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i % 2 == 0) workers.wait_until_made(i);
    const RecordedEntryData *data = workers.take(i);
    if (!data) continue;
    ++made_by_workers;
    RecordedEntryData here = made_here(jobs[i], contents[i]);
    EXPECT_FALSE(data->open_failed);
    EXPECT_TRUE(data->bytes == here.bytes) << i;
    ASSERT_EQ(data->steps.size(), here.steps.size()) << i;
    for (std::size_t k = 0; k < here.steps.size(); ++k) {
      EXPECT_EQ(data->steps[k].value, here.steps[k].value) << i << " step " << k;
      EXPECT_EQ(data->steps[k].write, here.steps[k].write) << i << " step " << k;
    }
    EXPECT_EQ(data->result.crc32, here.result.crc32) << i;
    EXPECT_EQ(data->result.method, here.result.method) << i;
    EXPECT_EQ(data->result.flags, here.result.flags) << i;
    EXPECT_EQ(data->result.internal_attributes, here.result.internal_attributes) << i;
    EXPECT_EQ(data->result.input_count, contents[i].size()) << i;
    EXPECT_EQ(data->result.data_size, here.result.data_size) << i;
    workers.release(i);
  }
  EXPECT_GE(made_by_workers, 6);
}

// The run's thread makes later entries while it waits for one being made:
// whoever made an entry, its record is what the run's thread would make.
TEST_F(WorkersTest, TheRunsThreadHelpsWhileItWaits) {
  std::vector<std::string> contents;
  std::vector<EntryJob> jobs;
  torvik32::DeflateEncoder own;
  EntryWorkers workers(1, EntryWorkers::budget_for(2), "");
  workers.help_while_waiting(own);
  for (int i = 0; i < 16; ++i) {
    // Large and small in turn, so the run's thread often waits on a large one.
    contents.push_back(sample(i % 2 == 0 ? 200000 : 3000, static_cast<unsigned>(i) + 100));
    fs::path file = make_file(numbered("h", i), contents.back());
    jobs.push_back(job(file, 1 + i % 3));
    workers.add(jobs.back());
  }
  workers.start();
  workers.wait_until_made(0);
  int recorded = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const RecordedEntryData *data = workers.take(i);
    if (!data) continue;
    ++recorded;
    RecordedEntryData here = made_here(jobs[i], contents[i]);
    EXPECT_TRUE(data->bytes == here.bytes) << i;
    EXPECT_EQ(data->steps.size(), here.steps.size()) << i;
    EXPECT_EQ(data->result.crc32, here.result.crc32) << i;
    EXPECT_EQ(data->result.data_size, here.result.data_size) << i;
    workers.release(i);
  }
  EXPECT_GE(recorded, 1);
}

TEST_F(WorkersTest, EntriesTooLargeForTheBudgetAreLeftToTheRunsThread) {
  fs::path small = make_file("small", sample(1000, 1));
  fs::path large = make_file("large", sample(300000, 2));
  EntryWorkers workers(2, 400000, "");  // at most 200,000 bytes an entry
  workers.add(job(small));
  workers.add(job(large));
  workers.add(job(small));
  workers.start();
  workers.wait_until_made(0);
  workers.wait_until_made(2);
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
  workers.wait_until_made(0);
  EXPECT_EQ(workers.take(0), nullptr);
  workers.wait_until_made(1);
  EXPECT_NE(workers.take(1), nullptr);
}

TEST_F(WorkersTest, RecordIsUsedOnlyWhileTheFileIsAsTheWorkerFoundIt) {
  // The file changes at some moment while workers run; whatever the timing,
  // a record handed out is of the file as it stands when it is taken.
  for (int delay : {0, 1, 5, 20}) {
    fs::path a = make_file("a", sample(400000, 4));
    fs::path b = make_file("b", sample(5000, 5));
    const std::string changed = sample(6000, 6);
    EntryWorkers workers(2, EntryWorkers::budget_for(2), "");
    workers.add(job(a));
    workers.add(job(b));
    workers.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    make_file("b", changed);
    const RecordedEntryData *data = workers.take(1);
    if (data) {
      EXPECT_EQ(data->result.input_count, changed.size()) << delay;
      EXPECT_EQ(data->result.crc32, crc32(0, reinterpret_cast<const Bytef *>(changed.data()),
                                          static_cast<uInt>(changed.size())))
          << delay;
    }
  }
}

TEST_F(WorkersTest, MissingFileIsRecordedAsNotOpened) {
  fs::path a = make_file("a", "a");
  fs::path gone = make_file("gone", "g");
  EntryJob j = job(gone);
  fs::remove(gone);
  EntryWorkers workers(1, EntryWorkers::budget_for(1), "");
  workers.add(job(a));
  workers.add(j);
  workers.start();
  workers.wait_until_made(0);
  const RecordedEntryData *first = workers.take(0);
  ASSERT_NE(first, nullptr);
  workers.release(0);
  workers.wait_until_made(1);
  const RecordedEntryData *missing = workers.take(1);
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->open_failed);
}

TEST_F(WorkersTest, CancelledAndReleasedEntriesFreeTheBudgetForTheRest) {
  // Room for about two entries at a time: the rest start only as memory frees.
  std::vector<EntryJob> jobs;
  for (int i = 0; i < 10; ++i) jobs.push_back(job(make_file(numbered("f", i), sample(50000, 10u + i))));
  const uint64_t budget = 2 * EntryWorkers::reservation_for(50000) + 10;
  EntryWorkers workers(3, budget, "");
  for (auto &j : jobs) workers.add(j);
  workers.start();
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i % 3 == 1) {
      workers.cancel(i);
      continue;
    }
    const RecordedEntryData *data = workers.take(i);
    if (data) {
      EXPECT_EQ(data->result.input_count, 50000u);
      workers.release(i);
    }
  }
}

TEST_F(WorkersTest, StoppingWhileEntriesAreMadeLeavesNothingRunning) {
  for (int round = 0; round < 3; ++round) {
    EntryWorkers workers(4, EntryWorkers::budget_for(4), "password");
    for (int i = 0; i < 8; ++i) workers.add(job(make_file(numbered("f", i), sample(200000, 30u + i))));
    workers.start();
    // Destroyed at once: the workers give up what they make and end.
  }
}

}  // namespace

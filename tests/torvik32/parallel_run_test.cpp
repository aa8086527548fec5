// Runs with worker threads against runs without: the same archive bytes and
// the same messages in the same order, for trees of many kinds, prompts,
// aborts at every message, full disks and read errors; and runs with several
// threads do write entries their workers made.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <set>

#include "common/messages.h"
#include "entry_workers.h"
#include "platform/write_faults.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// "prefix" n "suffix", built up in place.
std::string numbered(const char *prefix, long n, const char *suffix = "") {
  std::string out(prefix);
  out += std::to_string(n);
  out += suffix;
  return out;
}

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (auto &c : out) c = static_cast<char>(generator() & 0xFF);
  return out;
}

// Text that Deflate shrinks: words from a small list in a seeded order.
std::string text_bytes(std::size_t size, unsigned seed) {
  static const char *words[] = {"archive ", "entry ",  "deflate ", "window ", "header ", "central ",
                                "volume ",  "record ", "stored ",  "\n",      "match ",  "length "};
  std::mt19937 generator(seed);
  std::string out;
  while (out.size() < size) out += words[generator() % 12];
  out.resize(size);
  return out;
}

// What the threads of compression runs have done since `before`.
torvik32::WorkerCounts since(const torvik32::WorkerCounts &before) {
  torvik32::WorkerCounts now = torvik32::worker_counts();
  return {now.started - before.started, now.made_by_workers - before.made_by_workers,
          now.made_while_waiting - before.made_while_waiting, now.taken - before.taken};
}

// Whether the run wrote entries its workers made: a worker thread made at
// least one entry, and the run took at least one record in an entry's place.
testing::AssertionResult used_its_workers(const torvik32::WorkerCounts &work) {
  if (work.made_by_workers > 0 && work.taken > 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "workers made " << work.made_by_workers << " entries, the run's thread "
                                     << work.made_while_waiting << " while it waited; " << work.taken
                                     << " records taken";
}

// At the run's first finished entry, holds the run until its workers have
// made all they may: the run then meets entries made ahead, whatever the
// scheduler did. Without workers it returns at once.
void let_workers_settle_at_first_entry(int32_t kind) {
  if (kind != common::EntryDone) return;
  for (const Message &m : TorvikSandbox::messages())
    if (m.kind == common::EntryDone) return;
  torvik32::wait_until_workers_settle();
}

int16_t record_after_workers_settle(int32_t library, int32_t kind, const char *text) {
  let_workers_settle_at_first_entry(kind);
  return TorvikSandbox::record_message(library, kind, text);
}

// One whole run: what it returned, reported and wrote, and what its threads did.
struct RunRecord {
  int32_t result = 0;
  int16_t error = 0;
  int16_t warning = 0;
  std::vector<Message> log;
  std::string archive;
  torvik32::WorkerCounts work;
};

// Temporary archive names differ from run to run; error details may name one.
std::string without_temporary_names(const std::string &text) {
  static const std::regex temporary(R"(~tv[^|\\]*)");
  return std::regex_replace(text, temporary, "~tv*");
}

bool same_logs(const std::vector<Message> &a, const std::vector<Message> &b, std::string &difference) {
  for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    if (k >= a.size() || k >= b.size()) {
      difference = "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
      return false;
    }
    if (a[k].kind != b[k].kind ||
        without_temporary_names(a[k].text) != without_temporary_names(b[k].text)) {
      difference = "message " + std::to_string(k) + ": " + std::to_string(a[k].kind) + " " + a[k].text +
                   " / " + std::to_string(b[k].kind) + " " + b[k].text;
      return false;
    }
  }
  return true;
}

class ParallelRunTest : public TorvikSandbox {
 protected:
  void SetUp() override {
    TorvikSandbox::SetUp();
    Torvik_InstallCallback(&record_after_workers_settle);
  }

  fs::path tree() const { return work() / "tree"; }
  fs::path archive_host() const { return work() / "out.zip"; }
  std::string archive() const { return lib(archive_host()); }

  // Sets the options of a run that adds the tree recursively at `level`.
  void add_tree_options(int level) {
    Torvik_ArchiveName(archive().c_str());
    Torvik_Include((lib(tree()) + "\\*.*").c_str());
    Torvik_Recurse(1);
    Torvik_SaveStructure(1);
    Torvik_SaveRelativeTo(lib(work()).c_str());
    Torvik_SetCompressionLevel(level);
  }

  // Runs with `threads` threads from the archive as it is now (restored
  // afterwards, so every run starts from the same archive).
  RunRecord run(unsigned threads, const std::function<void()> &options,
                const std::map<int, std::vector<int16_t>> &replies_by_kind = {}) {
    const bool existed = fs::exists(archive_host());
    const std::string before = existed ? read_host(archive_host()) : std::string();
    messages().clear();
    replies() = replies_by_kind;
    options();
    EXPECT_EQ(Torvik_SetThreads(static_cast<int32_t>(threads)), static_cast<int16_t>(threads));
    RunRecord r;
    const torvik32::WorkerCounts counted = torvik32::worker_counts();
    r.result = Torvik();
    r.work = since(counted);
    r.error = Torvik_GetLastError();
    r.warning = Torvik_GetLastWarning();
    r.log = messages();
    if (fs::exists(archive_host())) r.archive = read_host(archive_host());
    EXPECT_TRUE(temp_folder_empty()) << threads << " threads";
    if (existed)
      write_host(archive_host(), before);
    else
      fs::remove(archive_host());
    return r;
  }

  // Runs with 1, 2 and 4 threads and expects the same record from each, and
  // the runs with several threads to have used them.
  RunRecord expect_same_runs(const std::function<void()> &options,
                             const std::map<int, std::vector<int16_t>> &replies_by_kind = {}) {
    RunRecord one = run(1, options, replies_by_kind);
    EXPECT_EQ(one.work.started, 0u);
    for (unsigned threads : {2u, 4u}) {
      RunRecord many = run(threads, options, replies_by_kind);
      EXPECT_TRUE(used_its_workers(many.work)) << threads << " threads";
      EXPECT_EQ(many.result, one.result) << threads << " threads";
      EXPECT_EQ(many.error, one.error) << threads << " threads";
      EXPECT_EQ(many.warning, one.warning) << threads << " threads";
      EXPECT_TRUE(many.archive == one.archive) << threads << " threads: the archives differ";
      std::string difference;
      EXPECT_TRUE(same_logs(one.log, many.log, difference)) << threads << " threads: " << difference;
    }
    return one;
  }

  // A file that exists but cannot be opened for reading, whoever runs the
  // test: a socket.
 public:
  void make(const fs::path &path, const std::string &content) { write_host(path, content); }
  void make_unreadable(const fs::path &path) {
    fs::create_directories(path.parent_path());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Bound by a short relative name, as socket paths are limited in length.
    fs::path saved = fs::current_path();
    fs::current_path(path.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = path.filename().string();
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    int bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    fs::current_path(saved);
    close(fd);
    ASSERT_EQ(bound, 0);
  }
};

// Trees of many kinds; each case builds its tree and may set run options.
struct TreeCase {
  const char *name;
  std::function<void(ParallelRunTest &, const fs::path &tree)> build;
  std::string store;  // store list, or empty for the default
  bool empty_directories = false;
};

class TreeTable : public ParallelRunTest, public testing::WithParamInterface<std::tuple<TreeCase, int>> {};

void many_small_files(ParallelRunTest &t, const fs::path &tree) {
  auto &table = t;
  for (int i = 0; i < 240; ++i) {
    fs::path folder = tree / (numbered("d", i % 7)) / (numbered("e", i % 3));
    std::size_t size = static_cast<std::size_t>((i * 997) % 5000);
    table.make(folder / (numbered("f", i, ".txt")),
               i % 5 == 0 ? random_bytes(size, static_cast<unsigned>(i)) : text_bytes(size, static_cast<unsigned>(i)));
  }
}

void a_few_large_files(ParallelRunTest &t, const fs::path &tree) {
  auto &table = t;
  table.make(tree / "big.txt", text_bytes(1500000, 1));
  table.make(tree / "noise.bin", random_bytes(700000, 2));
  table.make(tree / "sub" / "mixed.dat", text_bytes(400000, 3) + random_bytes(300000, 4) + text_bytes(500000, 5));
  for (int i = 0; i < 6; ++i) table.make(tree / "sub" / (numbered("small", i)), text_bytes(100 * i, 10 + i));
}

void empty_files_and_folders(ParallelRunTest &t, const fs::path &tree) {
  auto &table = t;
  for (int i = 0; i < 12; ++i) table.make(tree / (numbered("empty", i)), "");
  table.make(tree / "one", "x");
  table.make(tree / "a" / "b" / "c" / "deep.txt", text_bytes(3000, 7));
  fs::create_directories(tree / "hollow" / "inner");
}

void store_list_mix(ParallelRunTest &t, const fs::path &tree) {
  auto &table = t;
  for (int i = 0; i < 30; ++i) {
    static const char *suffixes[] = {".ZIP", ".txt", ".ARC", ".zip", ".JPG", ".c"};
    const char *suffix = suffixes[i % 6];
    std::string content = i % 2 ? text_bytes(20000 + 1000 * i, static_cast<unsigned>(i))
                                : random_bytes(9000 + 500 * i, static_cast<unsigned>(i));
    table.make(tree / (numbered("file", i, suffix)), content);
  }
}

void with_an_unreadable_file(ParallelRunTest &t, const fs::path &tree) {
  auto &table = t;
  for (int i = 0; i < 20; ++i) table.make(tree / (numbered("f", i, ".txt")), text_bytes(4000 + 10 * i, 50u + i));
  t.make_unreadable(tree / "f10.sock");
  t.make_unreadable(tree / "zz.sock");
}

TEST_P(TreeTable, ArchivesAndMessagesAreTheSameWithAnyThreadCount) {
  const TreeCase &c = std::get<0>(GetParam());
  const int level = std::get<1>(GetParam());
  c.build(*this, tree());
  RunRecord one = expect_same_runs([&] {
    add_tree_options(level);
    if (!c.store.empty()) Torvik_Store(c.store.c_str());
    if (c.empty_directories) Torvik_IncludeEmptyDirectoryEntries(1);
  });
  EXPECT_EQ(one.error, 0);
  ReadArchive a = read_zip(one.archive);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_GT(a.entries.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, TreeTable,
    testing::Combine(testing::Values(TreeCase{"ManySmall", many_small_files, "", false},
                                     TreeCase{"FewLarge", a_few_large_files, "", false},
                                     TreeCase{"Empty", empty_files_and_folders, "", true},
                                     TreeCase{"StoreList", store_list_mix, "|ZIP|ARC|JPG|", false},
                                     TreeCase{"Unreadable", with_an_unreadable_file, "", false}),
                     testing::Values(0, 1, 2, 3)),
    [](const testing::TestParamInfo<std::tuple<TreeCase, int>> &info) {
      return std::string(std::get<0>(info.param).name) + "Level" + std::to_string(std::get<1>(info.param));
    });

TEST_F(ParallelRunTest, UnreadableFileIsWarningTwoWithAnyThreadCount) {
  for (int i = 0; i < 5; ++i) write_host(tree() / (numbered("f", i)), text_bytes(5000, i));
  make_unreadable(tree() / "f2.sock");
  RunRecord one = expect_same_runs([&] { add_tree_options(2); });
  EXPECT_EQ(one.warning, 2);
  EXPECT_EQ(one.result, 5);
}

// An archive that exists: entries replaced after prompts answered in turn,
// kept, and new files added after them.
class ReplacementTest : public ParallelRunTest {
 protected:
  void SetUp() override {
    ParallelRunTest::SetUp();
    for (int i = 0; i < 12; ++i) write_host(tree() / (numbered("r", i, ".txt")), text_bytes(3000 + i, i));
    Torvik_Comment("the old comment");
    add_tree_options(2);
    ASSERT_EQ(Torvik(), 12);
    for (int i = 0; i < 12; ++i)
      write_host(tree() / (numbered("r", i, ".txt")), text_bytes(6000 + i, 100 + i));
    for (int i = 0; i < 8; ++i) write_host(tree() / (numbered("new", i, ".txt")), text_bytes(2000, 200 + i));
  }
};

TEST_F(ReplacementTest, PromptAnswersGiveTheSameArchiveWithAnyThreadCount) {
  for (const std::vector<int16_t> &answers :
       std::vector<std::vector<int16_t>>{{0, 2, 0, 2, 2, 0, 0, 2, 0, 0, 2, 0}, {2, 0, 1}, {0, 0, 3}, {3}, {1}}) {
    RunRecord one = expect_same_runs([&] { add_tree_options(2); }, {{24, answers}});
    EXPECT_EQ(one.error, 0);
    EXPECT_EQ(one.result, 20);
  }
}

TEST_F(ReplacementTest, NeverAndAlwaysReplaceGiveTheSameArchiveWithAnyThreadCount) {
  for (int mode : {11, 12}) {
    expect_same_runs([&] {
      add_tree_options(1);
      Torvik_Overwrite(mode);
    });
  }
}

// The callback may change files while the run goes on; an entry is made of
// its file as it stands when the run reaches it, as without workers. The
// workers have made every entry before the files change.
TEST_F(ParallelRunTest, FileChangedByTheCallbackIsTakenAsItIsThen) {
  for (int i = 0; i < 10; ++i) write_host(tree() / (numbered("f", i)), text_bytes(20000, i));
  static fs::path changed, removed;
  changed = tree() / "f7";
  removed = tree() / "f8";
  static std::string new_content;
  new_content = text_bytes(30000, 99);
  for (unsigned threads : {1u, 4u}) {
    for (int i = 0; i < 10; ++i) write_host(tree() / (numbered("f", i)), text_bytes(20000, i));
    messages().clear();
    Torvik_InstallCallback([](int32_t, int32_t kind, const char *text) -> int16_t {
      let_workers_settle_at_first_entry(kind);
      messages().push_back({kind, text});
      // After the first entry, once workers have made the later ones.
      if (kind == common::EntryDone && messages().size() < 20) {
        write_host(changed, new_content);
        fs::remove(removed);
      }
      return 0;
    });
    add_tree_options(2);
    Torvik_SetThreads(static_cast<int32_t>(threads));
    const torvik32::WorkerCounts before = torvik32::worker_counts();
    EXPECT_EQ(Torvik(), 9) << threads;
    const torvik32::WorkerCounts work = since(before);
    EXPECT_EQ(Torvik_GetLastWarning(), 2) << threads;
    if (threads > 1) {
      EXPECT_TRUE(used_its_workers(work));
      // The records of the changed and the removed file were left unused.
      EXPECT_GE(work.made_by_workers + work.made_while_waiting, work.taken + 2);
    }
    ReadArchive a = read_zip(read_host(archive_host()));
    ASSERT_TRUE(a.ok) << a.error;
    auto files = contents(a);
    EXPECT_EQ(files["tree/f7"], new_content) << threads;
    EXPECT_EQ(files.count("tree/f8"), 0u) << threads;
    fs::remove(archive_host());
  }
  Torvik_InstallCallback(&record_after_workers_settle);
}

// Every message of a run answered with 255, or with Torvik_Abort(1): the run
// ends there as without workers, and the archive stays exactly as it was.
class AbortEverywhere : public ReplacementTest, public testing::WithParamInterface<bool> {
 public:
  static int &abort_at() {
    static int at = -1;
    return at;
  }
  static bool &by_flag() {
    static bool flag = false;
    return flag;
  }
  static int16_t aborting(int32_t, int32_t kind, const char *text) {
    messages().push_back({kind, text});
    if (static_cast<int>(messages().size()) - 1 != abort_at()) return 0;
    if (by_flag()) {
      Torvik_Abort(1);
      return 0;
    }
    return 255;
  }
};

TEST_P(AbortEverywhere, StopsCleanlyAndLeavesTheArchive) {
  by_flag() = GetParam();
  const std::string before = read_host(archive_host());
  auto options = [&] {
    add_tree_options(2);
    Torvik_DisplayComment(0);
  };
  // The whole run once, to count its messages.
  abort_at() = -1;
  Torvik_InstallCallback(&aborting);
  RunRecord full = run(1, options);
  ASSERT_EQ(full.error, 0);
  std::set<int> kinds;
  for (auto &m : full.log) kinds.insert(m.kind);
  EXPECT_TRUE(kinds.count(11) && kinds.count(12) && kinds.count(13) && kinds.count(24) && kinds.count(25) &&
              kinds.count(26));
  for (std::size_t at = 0; at < full.log.size(); ++at) {
    if (full.log[at].kind == 22) continue;
    abort_at() = static_cast<int>(at);
    RunRecord one = run(1, options);
    for (unsigned threads : {2u, 4u}) {
      RunRecord many = run(threads, options);
      std::string difference;
      EXPECT_TRUE(same_logs(one.log, many.log, difference))
          << "abort at message " << at << " (kind " << full.log[at].kind << "), " << threads
          << " threads: " << difference;
      EXPECT_EQ(many.error, 255) << at;
      // ArchiveReplaced comes after the archive was put in place.
      if (full.log[at].kind != 26) {
        EXPECT_TRUE(many.archive == before) << "abort at message " << at;
      }
    }
    EXPECT_EQ(one.error, 255) << at;
    EXPECT_EQ(one.log.back().kind, 22) << at;
  }
  Torvik_InstallCallback(&record_after_workers_settle);
}

INSTANTIATE_TEST_SUITE_P(ReplyOrFlag, AbortEverywhere, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? std::string("AbortFlag") : std::string("Reply255");
                         });

TEST_F(ParallelRunTest, FullDiskAtEveryWriteGivesTheSameMessages) {
  for (int i = 0; i < 6; ++i) write_host(tree() / (numbered("f", i)), text_bytes(40000, i));
  bool completed = false;
  for (int64_t n = 1; n < 100 && !completed; ++n) {
    auto options = [&] {
      add_tree_options(2);
      platform::set_write_failure_at(n);
    };
    RunRecord one = run(1, options);
    platform::clear_write_faults();
    RunRecord many = run(4, options);
    platform::clear_write_faults();
    std::string difference;
    EXPECT_TRUE(same_logs(one.log, many.log, difference)) << "write " << n << ": " << difference;
    EXPECT_EQ(one.error, many.error) << n;
    EXPECT_TRUE(one.archive == many.archive) << n;
    completed = one.error == 0;
    if (completed) {
      EXPECT_TRUE(used_its_workers(many.work));
    } else {
      EXPECT_EQ(one.error, 14) << n;
      EXPECT_TRUE(many.archive.empty()) << n;
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(ParallelRunTest, ReadErrorIsErrorTwoWithAnyThreadCount) {
  // Reading /proc/self/mem from its start fails with an I/O error.
  setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";P=/proc/self").c_str(), 1);
  platform::reload_drives();
  for (int i = 0; i < 4; ++i) write_host(work() / (numbered("a", i, ".txt")), text_bytes(9000, i));
  for (int level : {0, 2}) {
    RunRecord one = expect_same_runs([&] {
      Torvik_ArchiveName(archive().c_str());
      Torvik_Include((lib(work()) + "\\a*.txt|P:\\mem|" + lib(work()) + "\\b.txt").c_str());
      Torvik_SaveStructure(0);
      Torvik_SetCompressionLevel(level);
    });
    EXPECT_EQ(one.error, 2) << level;
  }
}

TEST_F(ParallelRunTest, SpannedImagesAreTheSameWithAnyThreadCount) {
  for (int i = 0; i < 9; ++i) write_host(tree() / (numbered("f", i)), random_bytes(150000, i) + text_bytes(80000, i));
  const fs::path images = work() / "images";
  auto volumes = [&] {
    std::string all;
    for (unsigned n = 1;; ++n) {
      char folder[8];
      std::snprintf(folder, sizeof folder, "%03u", n);
      fs::path path = images / folder / "set.zip";
      if (!fs::exists(path)) break;
      all += read_host(path) + "|volume|";
    }
    return all;
  };
  std::string first;
  for (unsigned threads : {1u, 2u, 4u}) {
    messages().clear();
    Torvik_ArchiveName(lib(images / "set.zip").c_str());
    Torvik_Include((lib(tree()) + "\\*.*").c_str());
    Torvik_SaveStructure(0);
    Torvik_Span(1);
    Torvik_SpanCreateImages(1);
    Torvik_SpanSizes(500000, 400000);
    Torvik_SetThreads(static_cast<int32_t>(threads));
    const torvik32::WorkerCounts before = torvik32::worker_counts();
    EXPECT_EQ(Torvik(), 9);
    if (threads > 1) {
      EXPECT_TRUE(used_its_workers(since(before))) << threads << " threads";
    }
    EXPECT_EQ(Torvik_GetLastError(), 0);
    std::string set = volumes();
    EXPECT_GT(set.size(), 500000u);
    if (threads == 1)
      first = set;
    else
      EXPECT_TRUE(set == first) << threads << " threads";
    fs::remove_all(images);
  }
}

TEST_F(ParallelRunTest, EncryptedRunsSendTheSameMessages) {
  for (int i = 0; i < 30; ++i) write_host(tree() / (numbered("f", i)), text_bytes(7000 + 100 * i, i));
  RunRecord one = run(1, [&] {
    add_tree_options(2);
    Torvik_Encrypt("secret");
  });
  RunRecord many = run(4, [&] {
    add_tree_options(2);
    Torvik_Encrypt("secret");
  });
  std::string difference;
  EXPECT_TRUE(same_logs(one.log, many.log, difference)) << difference;
  // The ten random header bytes differ; everything else has the same size.
  EXPECT_EQ(one.archive.size(), many.archive.size());
  EXPECT_EQ(many.error, 0);
  EXPECT_TRUE(used_its_workers(many.work));
}

TEST(ThreadSetting, SetterAcceptsOneToSixtyFourAndZeroRestoresTheDefault) {
  unsetenv("TORVIK_THREADS");
  Torvik_Initialise();
  const int16_t default_count = Torvik_SetThreads(0);
  EXPECT_GE(default_count, 1);
  EXPECT_LE(default_count, 64);
  EXPECT_EQ(Torvik_SetThreads(3), 3);
  EXPECT_EQ(Torvik_SetThreads(65), 3);
  EXPECT_EQ(Torvik_SetThreads(-1), 3);
  EXPECT_EQ(Torvik_SetThreads(0x10001), 1);  // only the low 16 bits count
  EXPECT_EQ(Torvik_SetThreads(64), 64);
  Torvik_Initialise();
  EXPECT_EQ(Torvik_SetThreads(-5), default_count);
  setenv("TORVIK_THREADS", "5", 1);
  EXPECT_EQ(Torvik_SetThreads(0), 5);
  setenv("TORVIK_THREADS", "500", 1);
  EXPECT_EQ(Torvik_SetThreads(0), default_count);
  setenv("TORVIK_THREADS", "2x", 1);
  EXPECT_EQ(Torvik_SetThreads(0), default_count);
  unsetenv("TORVIK_THREADS");
}

}  // namespace

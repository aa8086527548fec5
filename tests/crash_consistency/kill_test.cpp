// Crash consistency: the torvik and untorvik commands killed with SIGKILL at
// random moments (seeded) while they update an archive or replace files. An
// archive must afterwards be byte-identical to the old or the new one, every
// replaced file must hold its old or its new contents, and a later run must
// not trip over what a killed one left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int trials = 50;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Text-like data that compresses about as real files do.
std::string text_like(std::mt19937 &rng, std::size_t size) {
  static const char *words[] = {"archive ", "entry ", "deflate ", "the ", "of ", "window ", "header ",
                                "central ", "record\n", "local ", "data ", "size ", "crc "};
  std::string s;
  while (s.size() < size) s += words[rng() % 13];
  s.resize(size);
  return s;
}

std::string old_contents(const std::string &name) {
  std::string text = "old contents of ";
  text += name;
  return text;
}

class KillTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kill-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "tmp");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts a command of the build in the test's folder, its temporary folder
  // inside the test's; the child's process id.
  pid_t start(const std::string &program, const std::vector<std::string> &arguments) {
    pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
      std::string path = std::string(TORVIK_BINARY_DIR) + "/bin/" + program;
      std::vector<char *> argv{path.data()};
      std::vector<std::string> copies = arguments;
      for (auto &a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }
  int run(const std::string &program, const std::vector<std::string> &arguments) {
    int status = 0;
    waitpid(start(program, arguments), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the command and kills it after `delay` (it may have ended by then).
  void run_and_kill(const std::string &program, const std::vector<std::string> &arguments,
                    std::chrono::microseconds delay) {
    pid_t child = start(program, arguments);
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  // How long a whole run of the command takes, the median of three.
  std::chrono::microseconds time_of(const std::function<void()> &prepare, const std::string &program,
                                    const std::vector<std::string> &arguments) {
    std::vector<Clock::duration> times;
    for (int i = 0; i < 3; ++i) {
      prepare();
      auto begin = Clock::now();
      EXPECT_EQ(run(program, arguments), 0);
      times.push_back(Clock::now() - begin);
    }
    std::sort(times.begin(), times.end());
    return std::chrono::duration_cast<std::chrono::microseconds>(times[1]);
  }
  // A source tree of a few megabytes: `version` changes some files' contents.
  void make_tree(int version) {
    std::mt19937 rng(1234 + version);
    for (int i = 0; i < 24; ++i) {
      std::mt19937 file_rng(i + (i % 3 == 0 ? 1000 * version : 0));
      fs::path file = dir_ / "src" / std::to_string(i % 4) / std::to_string(i);
      file += ".txt";
      write_file(file, text_like(file_rng, 150000 + 1000 * i));
    }
    // Fixed times, so the archive's bytes depend only on the contents.
    for (auto &e : fs::recursive_directory_iterator(dir_ / "src"))
      if (e.is_regular_file())
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * (3 - version)));
  }

  fs::path dir_;
};

TEST_F(KillTest, AnArchiveKilledDuringAnUpdateIsTheOldOrTheNewOne) {
  const std::vector<std::string> update{"-2", "-q", "-o", "always", "-s", "1", "work.zip", "src"};
  make_tree(1);
  ASSERT_EQ(run("torvik", {"-2", "-q", "-s", "1", "old.zip", "src"}), 0);
  const std::string old_bytes = read_file(dir_ / "old.zip");
  make_tree(2);
  auto restore = [&] { fs::copy_file(dir_ / "old.zip", dir_ / "work.zip", fs::copy_options::overwrite_existing); };
  const auto full = time_of(restore, "torvik", update);
  const std::string new_bytes = read_file(dir_ / "work.zip");
  ASSERT_NE(old_bytes, new_bytes);

  std::mt19937 rng(20261213);
  int old_seen = 0, new_seen = 0;
  for (int trial = 0; trial < trials; ++trial) {
    restore();
    std::uniform_int_distribution<long> pick(0, full.count() * 5 / 4);
    run_and_kill("torvik", update, std::chrono::microseconds(pick(rng)));
    const std::string now = read_file(dir_ / "work.zip");
    ASSERT_TRUE(now == old_bytes || now == new_bytes) << "trial " << trial << ": the archive is neither";
    (now == old_bytes ? old_seen : new_seen)++;
  }
  // What a killed run leaves is a temporary archive with the run's prefix.
  for (auto &e : fs::directory_iterator(dir_ / "tmp"))
    EXPECT_EQ(e.path().filename().string().rfind("~tv", 0), 0u) << e.path();
  for (auto &e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  restore();
  EXPECT_EQ(run("torvik", update), 0);
  EXPECT_EQ(read_file(dir_ / "work.zip"), new_bytes);
  std::cout << trials << " kills: " << old_seen << " old, " << new_seen << " new\n";
}

TEST_F(KillTest, FilesKilledWhileBeingReplacedHoldTheirOldOrNewContents) {
  make_tree(2);
  ASSERT_EQ(run("torvik", {"-2", "-q", "-s", "1", "new.zip", "src"}), 0);
  std::vector<std::string> names;
  for (auto &e : fs::recursive_directory_iterator(dir_ / "src"))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir_ / "src").string());
  auto put_old = [&] {
    for (const auto &name : names) write_file(dir_ / "out" / name, old_contents(name));
  };
  const std::vector<std::string> extract{"-x", "-q", "-r", "-o", "-d", "out", "new.zip"};
  const auto full = time_of(put_old, "untorvik", extract);

  std::mt19937 rng(1312);
  int complete = 0;
  for (int trial = 0; trial < trials; ++trial) {
    put_old();
    std::uniform_int_distribution<long> pick(0, full.count() * 5 / 4);
    run_and_kill("untorvik", extract, std::chrono::microseconds(pick(rng)));
    int replaced = 0;
    for (const auto &name : names) {
      const std::string now = read_file(dir_ / "out" / name);
      const bool is_new = now == read_file(dir_ / "src" / name);
      ASSERT_TRUE(is_new || now == old_contents(name)) << "trial " << trial << ": " << name;
      replaced += is_new;
    }
    complete += replaced == static_cast<int>(names.size());
  }
  // Leftovers carry the replacement prefix; a later run is not disturbed.
  for (auto &e : fs::recursive_directory_iterator(dir_ / "out")) {
    std::string name = e.path().filename().string();
    if (e.is_regular_file() && name.find(".tmp") != std::string::npos) {
      EXPECT_EQ(name.rfind("~ut", 0), 0u) << e.path();
    }
  }
  put_old();
  EXPECT_EQ(run("untorvik", extract), 0);
  for (const auto &name : names) EXPECT_EQ(read_file(dir_ / "out" / name), read_file(dir_ / "src" / name));
  std::cout << trials << " kills: " << complete << " after the run had replaced every file\n";
}

}  // namespace

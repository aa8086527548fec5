// Hand-made hostile archives: counts, lengths and offsets that point past what
// the file holds or overflow when added (in classic and ZIP64 records), a
// stream that expands a thousandfold, and the most entries the format allows. Each is listed, tested and extracted in a child process
// that must end with a clear error or warning, within bounded time and memory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "run_fixture.h"
#include "zip64_fixture.h"

namespace untorvik_test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

void store16(std::string &s, std::size_t at, uint16_t v) { std::memcpy(s.data() + at, &v, 2); }
void store32(std::string &s, std::size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }
std::size_t first_central(const std::string &zip) { return zip.find("PK\x01\x02"); }
std::size_t end_record(const std::string &zip) { return zip.rfind("PK\x05\x06"); }

struct Outcome {
  int32_t result = -1;
  int16_t error = 0;
  int16_t warning = 0;
  long peak_kib = 0;
  bool finished = false;  // false: crashed, or killed by the time limit
  double seconds = 0;
};

enum class Mode { list, test, extract };

// Runs one whole run in a child, so a crash or a hang is seen rather than
// suffered, and the child's own peak memory can be read.
Outcome run_in_child(const std::string &archive, const fs::path &out, Mode mode, unsigned time_limit) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    alarm(time_limit);
    Untorvik_Initialise();
    Untorvik_ArchiveName(archive.c_str());
    if (mode == Mode::list) Untorvik_View(1);
    if (mode == Mode::test) Untorvik_Test(1);
    if (mode == Mode::extract) {
      Untorvik_ExtractTo(out.string().c_str());
      Untorvik_RestoreStructure(1);
      Untorvik_Overwrite(11);
    }
    Outcome o;
    o.result = Untorvik();
    o.error = Untorvik_GetLastError();
    o.warning = Untorvik_GetLastWarning();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    o.peak_kib = usage.ru_maxrss;
    o.finished = true;
    ssize_t written = write(pipe_ends[1], &o, sizeof o);
    _exit(written == sizeof o ? 0 : 1);
  }
  close(pipe_ends[1]);
  Outcome o;
  if (read(pipe_ends[0], &o, sizeof o) != sizeof o) o = Outcome{};
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) o.finished = false;
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return o;
}

std::string lots_of_tiny_entries() {
  std::vector<TestEntry> entries;
  entries.reserve(65535);
  for (int i = 0; i < 65535; ++i) entries.push_back({.name = std::to_string(i), .data = ""});
  return build_zip(entries);
}

struct HostileCase {
  const char *label;
  std::function<std::string()> make;
  // What each mode must end with: an error, else a warning (0: none expected).
  int list_error, list_warning;
  int test_error, test_warning;
};

std::string two_entries() { return build_zip({{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "bee"}}); }

// Two entries behind a ZIP64 end record; the second's sizes and offset are
// left to its ZIP64 block.
std::string two_zip64_entries() {
  return build_zip64({{.name = "a.txt", .data = "alpha", .version_needed = 20},
                      {.name = "b.txt", .data = "bee", .central_sizes = true, .central_offset = true}});
}
std::size_t zip64_end_record(const std::string &zip) { return zip.rfind("PK\x06\x06"); }
std::size_t zip64_locator(const std::string &zip) { return zip.rfind("PK\x06\x07"); }
// Where the second central record's ZIP64 block data starts.
std::size_t second_zip64_block(const std::string &zip) { return zip.rfind("b.txt") + 5 + 4; }

const HostileCase hostile_cases[] = {
    {"CountLargerThanTheDirectory",
     [] {
       std::string zip = two_entries();
       store16(zip, end_record(zip) + 8, 60000);
       store16(zip, end_record(zip) + 10, 60000);
       return zip;
     },
     3, 0, 3, 26},
    {"CentralNamePastTheEnd",
     [] {
       std::string zip = two_entries();
       store16(zip, first_central(zip) + 28, 0xFFFF);
       return zip;
     },
     51, 0, 51, 26},
    {"CentralExtraPastTheEnd",
     [] {
       std::string zip = two_entries();
       store16(zip, first_central(zip) + 30, 0xFFFF);
       return zip;
     },
     51, 0, 51, 26},
    {"ArchiveCommentPastTheEnd",
     [] {
       std::string zip = two_entries();
       store16(zip, end_record(zip) + 20, 0xFFFF);
       return zip;
     },
     0, 100, 0, 100},
    {"LocalHeaderOffsetPastTheEnd",
     [] {
       std::string zip = two_entries();
       store32(zip, first_central(zip) + 42, 0x7FFFFFF0);
       return zip;
     },
     0, 0, 0, 13},
    {"DirectoryOffsetBeforeTheFile",
     [] {
       // A preamble makes the correction positive; the offset then points
       // before the start of the file.
       std::string zip = "junk-before-the-archive" + two_entries();
       store32(zip, end_record(zip) + 16, 0xFFFFFF00);
       return zip;
     },
     // The directory is still found where the end record says it ends; the
     // entries' headers would lie before the file.
     0, 0, 11, 13},
    {"ThousandfoldStreamUnderASmallSize",
     [] {
       std::string zip = build_zip({{.name = "bomb", .data = std::string(4 << 20, '\0'), .method = 8}});
       store32(zip, 22, 4000);
       store32(zip, first_central(zip) + 24, 4000);
       return zip;
     },
     0, 0, 11, 19},
    {"TheMostEntriesTheFormatHolds", lots_of_tiny_entries, 0, 0, 0, 0},
    {"Zip64LocatorPointingAtGarbage",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, zip64_end_record(zip), 0x12345678, 4);
       store_le(zip, zip64_locator(zip) + 8, 3, 8);
       return zip;
     },
     52, 0, 52, 0},
    {"Zip64LocatorPastTheFile",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, zip64_end_record(zip), 0x12345678, 4);
       store_le(zip, zip64_locator(zip) + 8, ~uint64_t{0} - 3, 8);
       return zip;
     },
     52, 0, 52, 0},
    {"Zip64DirectorySizeOverflowsWithItsOffset",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, zip64_end_record(zip) + 40, ~uint64_t{0} - 20, 8);
       return zip;
     },
     52, 0, 52, 0},
    {"Zip64DirectoryOffsetPastTheFile",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, zip64_end_record(zip) + 48, uint64_t{1} << 62, 8);
       return zip;
     },
     52, 0, 52, 0},
    {"Zip64ClaimsTwoToThe32Entries",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, zip64_end_record(zip) + 24, uint64_t{1} << 32, 8);
       store_le(zip, zip64_end_record(zip) + 32, uint64_t{1} << 32, 8);
       return zip;
     },
     3, 0, 3, 26},
    // Listed with the sizes claimed; the local record's own sizes decode the
    // entry and its CRC-32 confirms them.
    {"Zip64CentralSizesPastTheFile",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, second_zip64_block(zip), uint64_t{1} << 62, 8);
       store_le(zip, second_zip64_block(zip) + 8, uint64_t{1} << 62, 8);
       return zip;
     },
     0, 0, 0, 0},
    {"Zip64LocalOffsetPastTheFile",
     [] {
       std::string zip = two_zip64_entries();
       store_le(zip, second_zip64_block(zip) + 16, ~uint64_t{0} - 10, 8);
       return zip;
     },
     0, 0, 0, 13},
    {"Zip64ExtraShorterThanItsFlagsDemand",
     [] {
       std::string zip = two_zip64_entries();
       // The block claims 8 bytes where sizes and offset need 24.
       store_le(zip, second_zip64_block(zip) - 2, 8, 2);
       return zip;
     },
     0, 28, 0, 28},
};

class HostileArchive : public RunTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, EndsClearlyWithinBoundedTimeAndMemory) {
  const HostileCase &c = GetParam();
  std::string bytes = c.make();
  std::string archive = put_archive(bytes);
  const double megabytes = static_cast<double>(bytes.size()) / 1e6;
  // The aim is a second per megabyte; the bound here has room for a loaded
  // machine and for sanitized builds, so it catches hangs and runaway work
  // rather than timing the run.
  const double allowed = std::max(1.0, megabytes) * (sanitized ? 40 : 5);
  const unsigned watchdog = static_cast<unsigned>(allowed) + 30;

  for (Mode mode : {Mode::list, Mode::test, Mode::extract}) {
    SCOPED_TRACE(mode == Mode::list ? "list" : mode == Mode::test ? "test" : "extract");
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    Outcome o = run_in_child(archive, dir / "out", mode, watchdog);
    ASSERT_TRUE(o.finished) << "crashed or hung";
    EXPECT_LE(o.seconds, allowed);
    if (!sanitized) {
      EXPECT_LE(o.peak_kib, 64 * 1024);
    }
    if (mode == Mode::list) {
      EXPECT_EQ(o.error, c.list_error);
      EXPECT_EQ(o.warning, c.list_warning);
    } else {
      EXPECT_EQ(o.error, c.test_error);
      if (mode == Mode::test) {
        EXPECT_EQ(o.warning, c.test_warning);
      }
    }
  }
  // Nothing written larger than the archive's claims allow.
  for (auto &e : fs::recursive_directory_iterator(dir / "out")) {
    if (e.is_regular_file()) {
      EXPECT_LE(e.file_size(), 4000u) << e.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchive, testing::ValuesIn(hostile_cases),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace
}  // namespace untorvik_test

// Runs against failing platform operations: the n-th operation fails and n
// rises until the run completes. A run that reports neither an error nor a
// warning must have produced exactly the right files, and no run may leave a
// file behind after error 50 or 255.
#include <gtest/gtest.h>

#include "platform/operation_faults.h"
#include "run_fixture.h"

namespace untorvik_test {
namespace {

class AnomalyRun : public RunTest {
 protected:
  ~AnomalyRun() override { platform::clear_operation_faults(); }
};

std::vector<TestEntry> sample_entries() {
  return {{.name = "a/one.txt", .data = std::string(70000, 'o'), .method = 8},
          {.name = "a/two.txt", .data = "two"},
          {.name = "three.bin", .data = std::string(40000, '3')}};
}

TEST_F(AnomalyRun, EveryFailingOperationIsReportedOrHarmless) {
  std::string archive = put_archive(build_zip(sample_entries(), "comment"));
  const auto entries = sample_entries();
  int64_t steps = 0;
  for (int64_t n = 1; n < 500; ++n) {
    std::filesystem::remove_all(dir / "out");
    recorder.messages.clear();
    platform::fail_operation_at(platform::Operation::any, n, platform::Status::io_error);
    Untorvik_RestoreStructure(1);
    int32_t result = extract(archive);
    int64_t seen = platform::operation_calls_seen(platform::Operation::any);
    platform::clear_operation_faults();
    int16_t error = Untorvik_GetLastError();
    int16_t warning = Untorvik_GetLastWarning();
    if (error == 0 && warning == 0) {
      EXPECT_EQ(result, 3) << "step " << n;
      for (const auto &e : entries) {
        std::string host = e.name;
        EXPECT_EQ(read_file(dir / "out" / host), e.data) << "step " << n << " " << host;
      }
    }
    if (error == 50 || error == 255) {
      // The entry being written when the run ended is gone.
      auto extracted = recorder.texts(common::EntryExtracted).size();
      std::size_t files = 0;
      for (const auto &e : entries) files += std::filesystem::exists(dir / "out" / e.name) ? 1 : 0;
      EXPECT_LE(files, extracted) << "step " << n;
    }
    steps = n;
    if (seen < n) break;  // the fault was never reached: the run completed
  }
  EXPECT_LT(steps, 499);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
}

TEST_F(AnomalyRun, ArchiveThatCannotBeOpenedIsError10) {
  std::string archive = put_archive(build_zip(sample_entries()));
  platform::fail_operation_at(platform::Operation::open, 1, platform::Status::access_denied);
  EXPECT_EQ(list(archive), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 10);
}

TEST_F(AnomalyRun, CloseFailureIsError50AndTheFileIsRemoved) {
  std::string archive = put_archive(build_zip({{.name = "f.txt", .data = "data"}}));
  platform::fail_operation_at(platform::Operation::close, 1, platform::Status::disk_full, true);
  extract(archive);
  EXPECT_EQ(Untorvik_GetLastError(), 50);
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "f.txt"));
}

TEST_F(AnomalyRun, MissingLocalHeaderIsWarning13AndTheRunGoesOn) {
  std::string zip = build_zip({{.name = "a", .data = "1"}, {.name = "b", .data = "2"}});
  zip[0] = 'X';  // the first local header signature
  std::string archive = put_archive(zip);
  EXPECT_EQ(test(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{13}));
}

TEST_F(AnomalyRun, CommentRunningPastTheEndIsWarning100) {
  std::string zip = build_zip({{.name = "a", .data = "1"}}, "abc");
  zip[zip.size() - 3 - 2] = 100;  // the comment length claims 100 bytes
  std::string archive = put_archive(zip);
  EXPECT_EQ(list(archive), 1);
  EXPECT_EQ(recorder.codes(common::WarningReport), (std::vector<int>{100}));
  EXPECT_TRUE(recorder.texts(common::ArchiveComment).empty());
}

}  // namespace
}  // namespace untorvik_test

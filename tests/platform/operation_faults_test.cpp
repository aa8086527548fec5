// Tests of injected operation failures: each platform operation fails at the
// chosen call with the chosen status and leaves the host untouched, and the
// counters let a test raise N until a sequence of operations completes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/attributes.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/operation_faults.h"
#include "platform/temp_files.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::File;
using platform::OpenMode;
using platform::Operation;
using platform::Status;

// One row of the parameterized test: the operation kind to arm, a run that calls it once, and a
// check of the host afterwards.
struct FaultCase {
  const char *label;
  Operation operation;
  // Runs the operation once on a sandbox holding C:\src.txt ("source") and
  // C:\dir\; returns its status.
  std::function<Status()> run;
  // True when the host still looks as before the operation.
  std::function<bool(const fs::path &c_root)> untouched;
};

// Prints only the label, so a failing row names the operation instead of dumping the functions.
std::ostream &operator<<(std::ostream &out, const FaultCase &c) { return out << c.label; }

class InjectedFault : public Sandbox, public testing::WithParamInterface<FaultCase> {
 protected:
  // Every row starts from the same sandbox: C:\src.txt holding "source" and an empty C:\dir.
  void SetUp() override {
    Sandbox::SetUp();
    make_file("src.txt", "source");
    fs::create_directories(c_root() / "dir");
  }
};

TEST_P(InjectedFault, FailsTheChosenCallAndChangesNothing) {
  // Arms the first call of this kind to fail with access_denied; counting starts at 1, so later
  // calls of the kind run normally.
  platform::fail_operation_at(GetParam().operation, 1, Status::access_denied);
  EXPECT_EQ(GetParam().run(), Status::access_denied);
  EXPECT_TRUE(GetParam().untouched(c_root()));
  // The counter includes the failed call, so exactly one call of the kind was made by the run.
  EXPECT_EQ(platform::operation_calls_seen(GetParam().operation), 1);
  // Only the first call was armed: the second succeeds.
  EXPECT_EQ(GetParam().run(), Status::ok);
}

// Shared check for rows whose operation would change or remove the source file.
bool source_intact(const fs::path &c) { return read_host(c / "src.txt") == "source"; }

// A failed open returns its status at once and step never runs, so the open row fails here and the
// others fail inside step.
Status write_through_stream(OpenMode mode, const std::function<Status(File &)> &step) {
  File file;
  Status status = file.open("C:\\src.txt", mode);
  if (!succeeded(status)) return status;
  return step(file);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, InjectedFault,
    testing::Values(
        FaultCase{"open", Operation::open, [] { return write_through_stream(OpenMode::write, [](File &) { return Status::ok; }); },
                  source_intact},
        FaultCase{"write", Operation::write,
                  [] {
                    // Append mode means a write that got through would change the content, which
                    // source_intact would catch.
                    return write_through_stream(OpenMode::append, [](File &f) { return f.write("more"); });
                  },
                  source_intact},
        FaultCase{"seek", Operation::seek,
                  [] { return write_through_stream(OpenMode::read, [](File &f) { return f.seek(2); }); },
                  source_intact},
        FaultCase{"truncate", Operation::truncate,
                  [] { return write_through_stream(OpenMode::read_write, [](File &f) { return f.truncate(6); }); },
                  source_intact},
        FaultCase{"rename", Operation::rename,
                  [] {
                    // A successful rename is moved back, so the second run, which must succeed,
                    // finds C:\src.txt in place again.
                    Status s = platform::rename_file("C:\\src.txt", "C:\\dir\\moved.txt");
                    if (succeeded(s)) platform::rename_file("C:\\dir\\moved.txt", "C:\\src.txt");
                    return s;
                  },
                  [](const fs::path &c) { return source_intact(c) && !fs::exists(c / "dir/moved.txt"); }},
        FaultCase{"delete", Operation::delete_file,
                  [] {
                    Status s = platform::delete_file("C:\\src.txt");
                    // A successful delete is undone by writing the file straight on the host,
                    // keeping the same content for the second run.
                    if (succeeded(s)) std::ofstream(platform::to_host_path("C:\\src.txt").value()) << "source";
                    return s;
                  },
                  source_intact},
        FaultCase{"copy", Operation::copy, [] { return platform::copy_file("C:\\src.txt", "C:\\dir\\copy.txt"); },
                  [](const fs::path &c) { return !fs::exists(c / "dir/copy.txt"); }},
        FaultCase{"create directory", Operation::create_directory,
                  [] {
                    // A successful create is undone at once, so the second run can create C:\new
                    // again.
                    Status s = platform::create_directory("C:\\new");
                    if (succeeded(s)) platform::remove_directory("C:\\new");
                    return s;
                  },
                  [](const fs::path &c) { return !fs::exists(c / "new"); }},
        FaultCase{"remove directory", Operation::remove_directory,
                  [] {
                    // C:\dir is empty, so removal can succeed; it is made again afterwards for the
                    // second run.
                    Status s = platform::remove_directory("C:\\dir");
                    if (succeeded(s)) platform::create_directory("C:\\dir");
                    return s;
                  },
                  [](const fs::path &c) { return fs::is_directory(c / "dir"); }},
        FaultCase{"set attributes", Operation::set_attributes,
                  [] { return platform::set_attributes("C:\\src.txt", platform::attribute_read_only); },
                  [](const fs::path &c) {
                    // Read-only shows on the host as a missing owner write permission; untouched
                    // means that permission is still set.
                    return (fs::status(c / "src.txt").permissions() & fs::perms::owner_write) != fs::perms::none;
                  }},
        FaultCase{"set time", Operation::set_time,
                  [] { return platform::set_modification_time("C:\\src.txt", 1000000000); },
                  [](const fs::path &c) {
                    // The source file was just made, so its modification time is later than the
                    // one the call would set; untouched means it stays later.
                    return std::chrono::file_clock::to_sys(fs::last_write_time(c / "src.txt")) >
                           std::chrono::sys_seconds(std::chrono::seconds(1000000000));
                  }},
        FaultCase{"temp name", Operation::temp_name,
                  [] {
                    // The folder given is C:\dir, so the check after a failed call is that C:\dir
                    // is still empty.
                    std::string name;
                    return platform::make_temp_file_name("C:\\dir", "~tv", name);
                  },
                  [](const fs::path &c) { return fs::is_empty(c / "dir"); }}));

using OperationFaults = Sandbox;

// Read is armed at its second call: the first read of three bytes succeeds, and the second returns
// 0 and marks the stream failed instead of returning a status.
TEST_F(OperationFaults, InjectedReadFailureShowsAsAFailedStream) {
  make_file("in.bin", "abcdef");
  File file;
  ASSERT_EQ(file.open("C:\\in.bin", OpenMode::read), Status::ok);
  platform::fail_operation_at(Operation::read, 2, Status::io_error);
  char buffer[3];
  EXPECT_EQ(file.read(buffer, 3), 3u);
  EXPECT_FALSE(file.failed());
  EXPECT_EQ(file.read(buffer, 3), 0u);
  EXPECT_TRUE(file.failed());
}

// An armed close still closes the file and keeps the bytes written before it; only the returned
// status shows the failure.
TEST_F(OperationFaults, InjectedCloseFailureStillClosesTheFile) {
  File file;
  ASSERT_EQ(file.open("C:\\out.bin", OpenMode::write), Status::ok);
  ASSERT_EQ(file.write("kept"), Status::ok);
  platform::fail_operation_at(Operation::close, 1, Status::disk_full);
  EXPECT_EQ(file.close(), Status::disk_full);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(read_host(c_root() / "out.bin"), "kept");
}

TEST_F(OperationFaults, EveryLaterCallFailsWhenAsked) {
  // The last argument makes the fault lasting: from the second create_directory call on, every
  // call fails, including those made inside create_directories.
  platform::fail_operation_at(Operation::create_directory, 2, Status::disk_full, true);
  EXPECT_EQ(platform::create_directory("C:\\one"), Status::ok);
  EXPECT_EQ(platform::create_directory("C:\\two"), Status::disk_full);
  EXPECT_EQ(platform::create_directories("C:\\three\\four"), Status::disk_full);
  EXPECT_FALSE(fs::exists(c_root() / "three"));
  // Clearing removes every armed fault, so the name refused before can now be created.
  platform::clear_operation_faults();
  EXPECT_EQ(platform::create_directory("C:\\two"), Status::ok);
}

// The pattern run tests follow: fail the N-th operation of a sequence, raise N
// until the sequence completes, and check that nothing is left behind.
Status save_through_temporary(const std::string &content) {
  // Each step runs only when all before it succeeded, so the first failing status is the one
  // returned.
  std::string temporary;
  Status status = platform::make_temp_file_name("C:\\", "~tv", temporary);
  if (!succeeded(status)) return status;
  File file;
  status = file.open(temporary, OpenMode::write);
  if (succeeded(status)) status = file.write(content);
  // Close runs even after a failed open or write, but its status only counts when nothing failed
  // before it.
  Status closed = file.close();
  if (succeeded(status)) status = closed;
  if (succeeded(status)) status = platform::rename_file(temporary, "C:\\saved.txt");
  // Any failure after a name was made deletes the temporary; a failure of make_temp_file_name
  // returns earlier, as there is no name to delete.
  if (!succeeded(status)) platform::delete_file(temporary);
  return status;
}

TEST_F(OperationFaults, AnyOperationCountsEveryKindSoNCanBeRaised) {
  int64_t n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 20) << "the sequence never completed";
    // Operation::any counts calls of every kind in one sequence, so n selects the n-th platform
    // call whatever its kind.
    platform::fail_operation_at(Operation::any, n, Status::io_error);
    Status status = save_through_temporary("payload");
    platform::clear_operation_faults();
    if (succeeded(status)) break;
    // A failed attempt leaves neither the target nor a temporary file.
    EXPECT_FALSE(fs::exists(c_root() / "saved.txt")) << n;
    // After a failed attempt only folders may remain in the C root, so neither a temporary nor the
    // saved file is left.
    for (const auto &entry : fs::directory_iterator(c_root())) {
      EXPECT_TRUE(entry.is_directory()) << "left behind at step " << n << ": " << entry.path();
    }
  }
  // n from 1 to 5 fails the operations in turn, the fifth failing the rename and deleting the
  // temporary; n = 6 lies past the last operation, so the save completes and the loop stops.
  EXPECT_EQ(n, 6);  // five operations: temp name, open, write, close, rename
  EXPECT_EQ(read_host(c_root() / "saved.txt"), "payload");
}

}  // namespace
}  // namespace platform_test

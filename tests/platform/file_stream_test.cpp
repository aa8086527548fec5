// Tests of the buffered file streams: open modes, positions, sizes,
// truncation, the letter-case fallback, and the simulated full disk.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/write_faults.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::File;
using platform::OpenMode;
using platform::SeekOrigin;
using platform::Status;

std::string read_all(File &file) {
  std::string text;
  char buffer[7];  // small on purpose: several reads per file
  while (std::size_t count = file.read(buffer, sizeof buffer)) text.append(buffer, count);
  return text;
}

using FileStream = Sandbox;

TEST_F(FileStream, WriteThenReadBack) {
  File file;
  ASSERT_EQ(file.open("C:\\out.bin", OpenMode::write), Status::ok);
  ASSERT_EQ(file.write("hello, "), Status::ok);
  ASSERT_EQ(file.write("world"), Status::ok);
  EXPECT_EQ(file.tell(), 12);
  EXPECT_EQ(file.size(), 12);
  ASSERT_EQ(file.close(), Status::ok);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(read_host(c_root() / "out.bin"), "hello, world");

  ASSERT_EQ(file.open("C:\\out.bin", OpenMode::read), Status::ok);
  EXPECT_EQ(read_all(file), "hello, world");
  EXPECT_FALSE(file.failed());
}

// A seek without an origin counts from the start, so "ab" overwrites bytes 4 and 5 in place
// without growing the file.
TEST_F(FileStream, ReadWriteModeOverwritesInPlaceAndSeeks) {
  make_file("rw.bin", "0123456789");
  File file;
  ASSERT_EQ(file.open("C:\\rw.bin", OpenMode::read_write), Status::ok);
  ASSERT_EQ(file.seek(4), Status::ok);
  ASSERT_EQ(file.write("ab"), Status::ok);
  // Two before the end of the 10-byte file is offset 8, so the read below gets "89" and leaves the
  // position at 10.
  ASSERT_EQ(file.seek(-2, SeekOrigin::end), Status::ok);
  char tail[2];
  ASSERT_EQ(file.read(tail, 2), 2u);
  EXPECT_EQ(std::string(tail, 2), "89");
  // Going back 10 from position 10 lands at 0, which is why read_all then sees the whole file.
  ASSERT_EQ(file.seek(-10, SeekOrigin::current), Status::ok);
  EXPECT_EQ(file.tell(), 0);
  EXPECT_EQ(read_all(file), "0123ab6789");
  // A negative position counted from the start is refused with invalid_argument.
  EXPECT_EQ(file.seek(-1), Status::invalid_argument);
}

TEST_F(FileStream, CreateReadWriteEmptiesAnExistingFile) {
  make_file("w.bin", "old contents");
  File file;
  // create_read_write empties a file that already exists, so its 12 old bytes are gone before
  // anything is written.
  ASSERT_EQ(file.open("C:\\w.bin", OpenMode::create_read_write), Status::ok);
  EXPECT_EQ(file.size(), 0);
  ASSERT_EQ(file.write("new"), Status::ok);
  ASSERT_EQ(file.seek(0), Status::ok);
  EXPECT_EQ(read_all(file), "new");
}

TEST_F(FileStream, AppendWritesAtTheEnd) {
  make_file("log.txt", "one;");
  File file;
  ASSERT_EQ(file.open("C:\\log.txt", OpenMode::append), Status::ok);
  // In append mode a seek to 0 does not move where writes go, so "two;" still lands after the
  // existing "one;".
  ASSERT_EQ(file.seek(0), Status::ok);
  ASSERT_EQ(file.write("two;"), Status::ok);
  ASSERT_EQ(file.close(), Status::ok);
  EXPECT_EQ(read_host(c_root() / "log.txt"), "one;two;");
}

TEST_F(FileStream, PositionsBeyondFourGigabytesAreKept) {
  File file;
  ASSERT_EQ(file.open("C:\\sparse.bin", OpenMode::create_read_write), Status::ok);
  // 2^32 + 5 = 4294967301 does not fit in 32 bits, so tell and size only match if positions are
  // kept as 64-bit values all the way through.
  const int64_t far = (int64_t{1} << 32) + 5;
  ASSERT_EQ(file.seek(far), Status::ok);
  EXPECT_EQ(file.tell(), far);
  ASSERT_EQ(file.truncate(far + 1), Status::ok);  // sparse on the host file system
  EXPECT_EQ(file.size(), far + 1);
}

TEST_F(FileStream, TruncateCutsTheFileAndKeepsThePosition) {
  File file;
  ASSERT_EQ(file.open("C:\\cut.bin", OpenMode::create_read_write), Status::ok);
  ASSERT_EQ(file.write("0123456789"), Status::ok);
  ASSERT_EQ(file.truncate(4), Status::ok);
  EXPECT_EQ(file.size(), 4);
  EXPECT_EQ(file.tell(), 10);
  // Truncating left the position at 10, past the new end; seeking to the end first puts the X at
  // offset 4, where a write from 10 would have left a gap and made the file longer than five
  // bytes.
  ASSERT_EQ(file.seek(0, SeekOrigin::end), Status::ok);
  ASSERT_EQ(file.write("X"), Status::ok);
  ASSERT_EQ(file.close(), Status::ok);
  EXPECT_EQ(read_host(c_root() / "cut.bin"), "0123X");
}

TEST_F(FileStream, ExistingFileIsFoundWithOtherLetterCase) {
  make_file("Archives/backup.zip", "PK");
  File file;
  // Both the folder and the extension differ in case from the host names; the existing entry is
  // found, and host_path reports its real spelling.
  ASSERT_EQ(file.open("C:\\archives\\backup.ZIP", OpenMode::read), Status::ok);
  EXPECT_EQ(file.host_path(), (c_root() / "Archives/backup.zip").string());
  EXPECT_EQ(read_all(file), "PK");
}

TEST_F(FileStream, NewFileGetsItsNameAsGiven) {
  fs::create_directories(c_root() / "Out");
  File file;
  // The existing folder is matched as "Out" despite "OUT", but the file being created keeps the
  // case of "New.Zip" as written.
  ASSERT_EQ(file.open("C:\\OUT\\New.Zip", OpenMode::write), Status::ok);
  ASSERT_EQ(file.close(), Status::ok);
  EXPECT_TRUE(fs::exists(c_root() / "Out/New.Zip"));
}

// One row of the table below: the drive path to open, the mode, and the Status that open must
// report.
struct OpenFailureCase {
  const char *path;
  OpenMode mode;
  Status expected;
};

// Lets gtest name a failing row in its message; the mode is shown as its integer value.
std::ostream &operator<<(std::ostream &out, const OpenFailureCase &c) {
  return out << c.path << " mode " << int(c.mode);
}

class OpenFailure : public Sandbox, public testing::WithParamInterface<OpenFailureCase> {};

// Every row first creates a folder and a one-byte read-only locked.txt, and a refused open must
// leave the File closed.
TEST_P(OpenFailure, ReportsWhyTheFileDidNotOpen) {
  fs::create_directories(c_root() / "folder");
  make_file("locked.txt", "x");
  fs::permissions(c_root() / "locked.txt", fs::perms::owner_read);  // the read-only attribute
  File file;
  EXPECT_EQ(file.open(GetParam().path, GetParam().mode), GetParam().expected);
  EXPECT_FALSE(file.is_open());
}

// Missing files give not_found in the reading modes, as does writing into a missing folder or onto
// the unknown drive letter Q; a folder, with or without a trailing backslash, gives is_directory;
// every writing mode on the read-only file gives access_denied, whatever the letter case of its
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailure,
    testing::Values(OpenFailureCase{"C:\\missing.txt", OpenMode::read, Status::not_found},
                    OpenFailureCase{"C:\\missing.txt", OpenMode::read_write, Status::not_found},
                    OpenFailureCase{"C:\\no\\dir\\f.txt", OpenMode::write, Status::not_found},
                    OpenFailureCase{"C:\\folder", OpenMode::read, Status::is_directory},
                    OpenFailureCase{"C:\\folder\\", OpenMode::write, Status::is_directory},
                    OpenFailureCase{"C:\\locked.txt", OpenMode::write, Status::access_denied},
                    OpenFailureCase{"C:\\LOCKED.TXT", OpenMode::read_write, Status::access_denied},
                    OpenFailureCase{"C:\\locked.txt", OpenMode::create_read_write, Status::access_denied},
                    OpenFailureCase{"C:\\locked.txt", OpenMode::append, Status::access_denied},
                    OpenFailureCase{"Q:\\x.txt", OpenMode::write, Status::not_found}));

// Reading a read-only file is allowed, and the refused write open must leave its bytes in place
// rather than emptying the file.
TEST_F(FileStream, ReadOnlyFileOpensForReadingAndStaysUnchanged) {
  fs::path path = make_file("locked.txt", "keep me");
  fs::permissions(path, fs::perms::owner_read);
  File file;
  ASSERT_EQ(file.open("C:\\locked.txt", OpenMode::read), Status::ok);
  EXPECT_EQ(read_all(file), "keep me");
  ASSERT_EQ(file.close(), Status::ok);
  EXPECT_EQ(file.open("C:\\locked.txt", OpenMode::write), Status::access_denied);
  EXPECT_EQ(read_host(path), "keep me");
}

// Every call on a File that was never opened fails without touching any file; only close succeeds,
// so close may be called on a stream that is not open.
TEST_F(FileStream, ClosedStreamRefusesWork) {
  File file;
  char byte;
  EXPECT_EQ(file.read(&byte, 1), 0u);
  EXPECT_EQ(file.write("x"), Status::not_open);
  EXPECT_EQ(file.seek(0), Status::not_open);
  EXPECT_EQ(file.tell(), -1);
  EXPECT_EQ(file.size(), -1);
  EXPECT_EQ(file.flush(), Status::not_open);
  EXPECT_EQ(file.close(), Status::ok);
}

TEST_F(FileStream, MovedStreamKeepsTheFileOpen) {
  File first;
  ASSERT_EQ(first.open("C:\\moved.bin", OpenMode::write), Status::ok);
  // Moving hands the open file to second, leaving first closed, and the bytes written through
  // second reach the same host file.
  File second = std::move(first);
  EXPECT_FALSE(first.is_open());
  ASSERT_TRUE(second.is_open());
  ASSERT_EQ(second.write("kept"), Status::ok);
  ASSERT_EQ(second.close(), Status::ok);
  EXPECT_EQ(read_host(c_root() / "moved.bin"), "kept");
}

// ---------------------------------------------------------------------------
// The simulated full disk.

struct LimitCase {
  // Byte budget for set_write_limit; the rows show that -1 lets every write through and 0 refuses
  // the first byte.
  int64_t limit;
  std::vector<std::string> writes;
  std::size_t failing_write;  // index of the first failing write; writes.size() for none
  // Expected host file contents after close, including any part of the failing write that still
  // fitted the budget.
  std::string on_disk;
};

std::ostream &operator<<(std::ostream &out, const LimitCase &c) {
  return out << "limit " << c.limit << ", " << c.writes.size() << " writes";
}

class WriteLimit : public Sandbox, public testing::WithParamInterface<LimitCase> {};

// Writes before failing_write must succeed, and every one from it on must report disk_full.
TEST_P(WriteLimit, FailsLikeAFullDiskOnceTheBudgetIsSpent) {
  File file;
  ASSERT_EQ(file.open("C:\\full.bin", OpenMode::write), Status::ok);
  platform::set_write_limit(GetParam().limit);
  const auto &writes = GetParam().writes;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    Status expected = i < GetParam().failing_write ? Status::ok : Status::disk_full;
    EXPECT_EQ(file.write(writes[i]), expected);
  }
  EXPECT_EQ(file.close(), Status::ok);
  EXPECT_EQ(read_host(c_root() / "full.bin"), GetParam().on_disk);
}

// 6 bytes under a budget of 10 all fit; a budget of exactly 6 takes "abc" and "def" and refuses
// "g"; a budget of 4 takes "abc", refuses "def" yet keeps its "d", then refuses "g"; 0 refuses
// everything; -1 sets no limit.
INSTANTIATE_TEST_SUITE_P(
    Budgets, WriteLimit,
    testing::Values(LimitCase{10, {"abc", "def"}, 2, "abcdef"}, LimitCase{6, {"abc", "def", "g"}, 2, "abcdef"},
                    LimitCase{4, {"abc", "def", "g"}, 1, "abcd"}, LimitCase{0, {"a"}, 0, ""},
                    LimitCase{-1, {"abc", "def"}, 2, "abcdef"}));

TEST_F(FileStream, WriteFailsFromTheNthCallOn) {
  File file;
  ASSERT_EQ(file.open("C:\\nth.bin", OpenMode::write), Status::ok);
  // From the third write call on, every write fails; the first two go through.
  platform::set_write_failure_at(3);
  EXPECT_EQ(file.write("1"), Status::ok);
  EXPECT_EQ(file.write("2"), Status::ok);
  EXPECT_EQ(file.write("3"), Status::disk_full);
  EXPECT_EQ(file.write("4"), Status::disk_full);
  // The counter includes the two failed calls, so it reads 4.
  EXPECT_EQ(platform::write_calls_seen(), 4);
  platform::clear_write_faults();
  // clear_write_faults removes the failure and resets the counter, so this write succeeds and is
  // counted as the first.
  EXPECT_EQ(file.write("5"), Status::ok);
  EXPECT_EQ(platform::write_calls_seen(), 1);
  ASSERT_EQ(file.close(), Status::ok);
  // The failed writes "3" and "4" stored nothing, unlike a write cut short by the byte budget.
  EXPECT_EQ(read_host(c_root() / "nth.bin"), "125");
}

// One budget is shared by both streams rather than kept per File: one spends 3 of the 5 bytes, so
// the 3 bytes written through two exceed the 2 that are left.
TEST_F(FileStream, WriteFaultsCountEveryStream) {
  File one, two;
  ASSERT_EQ(one.open("C:\\one.bin", OpenMode::write), Status::ok);
  ASSERT_EQ(two.open("C:\\two.bin", OpenMode::write), Status::ok);
  platform::set_write_limit(5);
  EXPECT_EQ(one.write("abc"), Status::ok);
  EXPECT_EQ(two.write("def"), Status::disk_full);
}

}  // namespace
}  // namespace platform_test

// Tests of DOS attributes: read-only as the owner's write permission, the
// other bits in the extended attribute, and the reading without one.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/attributes.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::Status;
using namespace platform;  // the attribute constants read better unqualified

// True only when stat succeeds and the owner's write bit is set; a failed stat counts as not
// writable.
bool host_writable(const fs::path &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR);
}

// Probes by setting and then removing a user attribute. If either call fails, the file system
// cannot hold the DOS bits beyond read-only, and the tests that need them skip.
bool extended_attributes_work(const fs::path &path) {
  return setxattr(path.c_str(), "user.probe", "1", 1, 0) == 0 && removexattr(path.c_str(), "user.probe") == 0;
}

// `set` is passed to set_attributes; the other two fields are what get_attributes must then
// return, depending on whether extended attributes are kept.
struct AttributeCase {
  uint32_t set;
  uint32_t with_extended;     // read back where the file system keeps them
  uint32_t without_extended;  // read back on a file system without them
};

// Names a failing case by its set value alone.
std::ostream &operator<<(std::ostream &out, const AttributeCase &c) { return out << "set " << c.set; }

class FileAttributes : public Sandbox, public testing::WithParamInterface<AttributeCase> {};

// The attributes are written through an upper-case name and read through a lower-case one, so the
// lookup must ignore case. Read-only must also show up on the host as a missing owner write bit.
TEST_P(FileAttributes, RoundTripWithExtendedAttributes) {
  fs::path path = make_file("f.txt");
  if (!extended_attributes_work(path)) GTEST_SKIP() << "file system without user extended attributes";
  ASSERT_EQ(set_attributes("C:\\F.TXT", GetParam().set), Status::ok);
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\f.txt", read), Status::ok);
  EXPECT_EQ(read, GetParam().with_extended);
  EXPECT_EQ(host_writable(path), !(GetParam().set & attribute_read_only));
}

// With extended attributes simulated away, only read-only survives, through the write permission,
// and archive always reads as set, as it does for a new file.
TEST_P(FileAttributes, OnlyReadOnlySurvivesWithoutExtendedAttributes) {
  fs::path path = make_file("f.txt");
  simulate_missing_extended_attributes(true);
  ASSERT_EQ(set_attributes("C:\\f.txt", GetParam().set), Status::ok);
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\f.txt", read), Status::ok);
  EXPECT_EQ(read, GetParam().without_extended);
  EXPECT_EQ(host_writable(path), !(GetParam().set & attribute_read_only));
}

// Setting 0 reads back 0 only where extended attributes are kept; without them the file reads as
// archive. In the last case the directory bit and 0x80 are dropped on a plain file, and only
// hidden stays.
INSTANTIATE_TEST_SUITE_P(
    Values, FileAttributes,
    testing::Values(AttributeCase{0, 0, attribute_archive},
                    AttributeCase{attribute_archive, attribute_archive, attribute_archive},
                    AttributeCase{attribute_read_only, attribute_read_only, attribute_read_only | attribute_archive},
                    AttributeCase{attribute_hidden | attribute_system, attribute_hidden | attribute_system,
                                  attribute_archive},
                    AttributeCase{39, 39, attribute_read_only | attribute_archive},
                    // The directory bit comes from the file type and other bits are not kept.
                    AttributeCase{attribute_directory | attribute_hidden | 0x80, attribute_hidden, attribute_archive}));

// A new file with no extended attribute reads as archive alone.
TEST_F(Sandbox, NewFileReadsAsArchiveOnly) {
  make_file("plain.txt");
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\plain.txt", read), Status::ok);
  EXPECT_EQ(read, attribute_archive);
}

// Adding bits to a read-only file must still succeed, and a later value without read-only must
// give the owner write permission back.
TEST_F(Sandbox, ReadOnlyFileCanBeGivenOtherAttributesAndMadeWritable) {
  fs::path path = make_file("ro.txt");
  if (!extended_attributes_work(path)) GTEST_SKIP() << "file system without user extended attributes";
  ASSERT_EQ(set_attributes("C:\\ro.txt", attribute_read_only), Status::ok);
  ASSERT_EQ(set_attributes("C:\\ro.txt", attribute_read_only | attribute_hidden), Status::ok);
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\ro.txt", read), Status::ok);
  EXPECT_EQ(read, attribute_read_only | attribute_hidden);
  ASSERT_EQ(set_attributes("C:\\ro.txt", attribute_archive), Status::ok);
  ASSERT_EQ(get_attributes("C:\\ro.txt", read), Status::ok);
  EXPECT_EQ(read, attribute_archive);
  EXPECT_TRUE(host_writable(path));
}

// A directory reads as the directory bit alone at first. Read-only is dropped for it, so the host
// directory stays writable, while hidden is kept; the trailing backslash and upper-case name still
// find it.
TEST_F(Sandbox, DirectoriesStayWritableAndKeepTheirOtherBits) {
  fs::create_directories(c_root() / "dir");
  if (!extended_attributes_work(c_root() / "dir")) GTEST_SKIP() << "file system without user extended attributes";
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\dir", read), Status::ok);
  EXPECT_EQ(read, attribute_directory);
  ASSERT_EQ(set_attributes("C:\\DIR\\", attribute_read_only | attribute_hidden), Status::ok);
  ASSERT_EQ(get_attributes("C:\\dir", read), Status::ok);
  EXPECT_EQ(read, attribute_directory | attribute_hidden);
  EXPECT_TRUE(host_writable(c_root() / "dir"));
}

// On not_found the output argument is left untouched (1234 stays). An unknown drive letter also
// gives not_found.
TEST_F(Sandbox, AttributesOfAMissingFileAreNotFound) {
  uint32_t read = 1234;
  EXPECT_EQ(get_attributes("C:\\none.txt", read), Status::not_found);
  EXPECT_EQ(read, 1234u);
  EXPECT_EQ(set_attributes("C:\\none.txt", attribute_hidden), Status::not_found);
  EXPECT_EQ(get_attributes("Q:\\none.txt", read), Status::not_found);
}

// A stored value that does not parse is ignored, and the file reads as archive just as if it had
// no attribute.
TEST_F(Sandbox, AGarbledExtendedAttributeReadsAsNone) {
  fs::path path = make_file("odd.txt");
  if (!extended_attributes_work(path)) GTEST_SKIP() << "file system without user extended attributes";
  ASSERT_EQ(setxattr(path.c_str(), "user.dos_attributes", "2x", 2, 0), 0);
  uint32_t read = 0;
  ASSERT_EQ(get_attributes("C:\\odd.txt", read), Status::ok);
  EXPECT_EQ(read, attribute_archive);
}

}  // namespace
}  // namespace platform_test

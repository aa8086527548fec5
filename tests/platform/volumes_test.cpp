// Tests of drive types and of the volume labels of removable drives.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "platform/volumes.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::DriveType;
using platform::Status;

// A drive spelling and the type drive_type should report for it.
struct DriveTypeCase {
  const char *root;
  DriveType expected;
};

std::ostream &operator<<(std::ostream &out, const DriveTypeCase &c) { return out << '"' << c.root << '"'; }

class DriveTypes : public Sandbox, public testing::WithParamInterface<DriveTypeCase> {};

TEST_P(DriveTypes, FollowTheDriveSetting) {
  // M: is mapped to a directory that is never created, so a mapping alone does not make a drive
  // present.
  setenv("TORVIK_DRIVES",
         ("C=" + c_root().string() + ";A=" + a_root().string() + ",removable;M=" + (root_ / "gone").string()).c_str(),
         1);
  EXPECT_EQ(platform::drive_type(GetParam().root), GetParam().expected);
}

// The letter's case, slash or backslash, a bare "a:" and a full path inside the drive all resolve
// to the drive's type; unmapped Q: and an empty string are missing.
INSTANTIATE_TEST_SUITE_P(Cases, DriveTypes,
                         testing::Values(DriveTypeCase{"C:\\", DriveType::fixed}, DriveTypeCase{"c:/", DriveType::fixed},
                                         DriveTypeCase{"A:\\", DriveType::removable},
                                         DriveTypeCase{"a:", DriveType::removable},
                                         DriveTypeCase{"A:\\some\\file.zip", DriveType::removable},
                                         DriveTypeCase{"M:\\", DriveType::missing},  // mapped, directory absent
                                         DriveTypeCase{"Q:\\", DriveType::missing},
                                         DriveTypeCase{"", DriveType::missing}));

using VolumeLabels = Sandbox;

TEST_F(VolumeLabels, RemovableDriveKeepsItsLabelInAHiddenFile) {
  // The stale value shows get_volume_label clears the output when no label file exists.
  std::string label = "stale";
  ASSERT_EQ(platform::get_volume_label("A:\\", label), Status::ok);
  EXPECT_EQ(label, "");
  // Set through "a:/" and read through "A:", so these spellings name the same drive; the label is
  // stored in .volume_label on the drive without a line end.
  ASSERT_EQ(platform::set_volume_label("a:/", "TVBACK# 001"), Status::ok);
  ASSERT_EQ(platform::get_volume_label("A:", label), Status::ok);
  EXPECT_EQ(label, "TVBACK# 001");
  EXPECT_EQ(read_host(a_root() / ".volume_label"), "TVBACK# 001");
  ASSERT_EQ(platform::set_volume_label("A:\\", "PKBACK# 002"), Status::ok);
  ASSERT_EQ(platform::get_volume_label("A:\\", label), Status::ok);
  EXPECT_EQ(label, "PKBACK# 002");
}

TEST_F(VolumeLabels, EmptyLabelRemovesIt) {
  ASSERT_EQ(platform::set_volume_label("A:\\", "DISK"), Status::ok);
  // An empty label deletes the file, and repeating it when the file is already gone still
  // succeeds.
  ASSERT_EQ(platform::set_volume_label("A:\\", ""), Status::ok);
  EXPECT_FALSE(fs::exists(a_root() / ".volume_label"));
  ASSERT_EQ(platform::set_volume_label("A:\\", ""), Status::ok);
  std::string label = "x";
  ASSERT_EQ(platform::get_volume_label("A:\\", label), Status::ok);
  EXPECT_EQ(label, "");
}

TEST_F(VolumeLabels, LabelWrittenByHandWithALineEndReadsWithoutIt) {
  // A trailing CR LF written by hand is stripped on reading.
  std::ofstream(a_root() / ".volume_label") << "TVBACK# 003\r\n";
  std::string label;
  ASSERT_EQ(platform::get_volume_label("A:\\", label), Status::ok);
  EXPECT_EQ(label, "TVBACK# 003");
}

TEST_F(VolumeLabels, FixedAndMissingDrivesHaveNoLabel) {
  std::string label = "x";
  // A fixed drive reads as no label but refuses a new one, and creates no label file.
  ASSERT_EQ(platform::get_volume_label("C:\\", label), Status::ok);
  EXPECT_EQ(label, "");
  EXPECT_EQ(platform::set_volume_label("C:\\", "NOPE"), Status::not_supported);
  EXPECT_FALSE(fs::exists(c_root() / ".volume_label"));
  EXPECT_EQ(platform::get_volume_label("Q:\\", label), Status::not_found);
  EXPECT_EQ(platform::set_volume_label("Q:\\", "NOPE"), Status::not_found);
  // A label containing a line break is refused with invalid_argument.
  EXPECT_EQ(platform::set_volume_label("A:\\", "TWO\nLINES"), Status::invalid_argument);
}

}  // namespace
}  // namespace platform_test

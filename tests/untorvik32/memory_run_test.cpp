// Runs on memory: the single entry of a memory image, extraction into the
// caller's buffer with its overflow rule, and Untorvik_InMemory.
#include <gtest/gtest.h>

#include <cstring>

#include "run_fixture.h"

namespace untorvik_test {
namespace {

// Adds nothing to RunTest, so each case starts from that fixture's state and checks its recorder.
class MemoryRun : public RunTest {};

// Method 0 and method 8 images of the same 5004 bytes go into a 6000-byte target, so there is room
// to spare and a terminator is expected at index 5004.
TEST_F(MemoryRun, DecodesAStoredAndADeflatedImage) {
  for (uint16_t method : {0, 8}) {
    std::string data(5000, 'm');
    data += "tail";
    std::string image = build_memory_image(data, method);
    std::vector<char> target(6000, 'x');
    int32_t n = Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), target.data(),
                                  static_cast<uint32_t>(target.size()));
    EXPECT_EQ(n, static_cast<int32_t>(data.size())) << method;
    EXPECT_EQ(std::string(target.data(), data.size()), data);
    EXPECT_EQ(target[data.size()], '\0');  // a terminator follows when there is room
    EXPECT_EQ(Untorvik_GetLastError(), 0);
    EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  }
}

// The capacity of 5 equals the five decoded bytes, so no terminator fits, and the sixth byte 'y'
// lies past the capacity and must come through untouched.
TEST_F(MemoryRun, ExactFitLeavesNoTerminator) {
  std::string image = build_memory_image("12345", 0);
  char target[6] = {'x', 'x', 'x', 'x', 'x', 'y'};
  EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), target, 5), 5);
  EXPECT_EQ(std::string(target, 6), "12345y");
}

// 100 deflated bytes cannot fit a 10-byte target: the call returns the capacity, 10, raises error
// 50 and sends exactly one error report, "-|-|50|".
TEST_F(MemoryRun, TooSmallTargetReturnsItsCapacityAndRaisesError50) {
  std::string data(100, 'd');
  std::string image = build_memory_image(data, 8);
  char target[10];
  std::memset(target, 'x', sizeof target);
  EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), target, 10), 10);
  EXPECT_EQ(Untorvik_GetLastError(), 50);
  EXPECT_EQ(target[0], '\0');  // the block that did not fit is left out
  auto errors = recorder.texts(common::ErrorReport);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "-|-|50|");
}

// A null target returns 0 before anything is reported, as the empty message list shows.
TEST_F(MemoryRun, NullTargetRunsNothing) {
  std::string image = build_memory_image("abc", 0);
  EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), nullptr, 10), 0);
  EXPECT_TRUE(recorder.messages.empty());
}

// The damaged image runs through the job interface with test mode on; one entry still counts, the
// warning is 15 and the tested entry's second field is "-".
TEST_F(MemoryRun, TestsAnImageAndReportsItsCrc) {
  std::string image = build_memory_image("check me", 0);
  image[2] ^= 1;  // damage the CRC
  Untorvik_FromMemory(image.data(), static_cast<uint32_t>(image.size()));
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), 1);
  EXPECT_EQ(Untorvik_GetLastWarning(), 15);
  auto tested = recorder.texts(common::EntryTested);
  ASSERT_EQ(tested.size(), 1u);
  EXPECT_EQ(fields(tested[0])[1], "-");
}

// One rejected image: flags goes to the builder as is, method overwrites byte 1 of the built
// image, and warning is what the run must end with.
struct ImageCase {
  const char *label;
  uint8_t flags;
  uint8_t method;
  int warning;
};

class RejectedImage : public MemoryRun, public testing::WithParamInterface<ImageCase> {};

TEST_P(RejectedImage, EndsTheJobWithItsWarning) {
  std::string image = build_memory_image("payload-bytes", 0, GetParam().flags);
  image[1] = static_cast<char>(GetParam().method);
  char target[64];
  EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), target, sizeof target), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), GetParam().warning);
}

// Each case's label becomes its test name.
INSTANTIATE_TEST_SUITE_P(Images, RejectedImage,
                         testing::Values(ImageCase{"unknown_method", 8, 9, 11}, ImageCase{"reduced", 8, 2, 11},
                                         ImageCase{"encrypted_without_password", 9, 0, 12}),
                         [](const auto &info) { return std::string(info.param.label); });

// The two entries' 6 and 6 bytes land back to back in the memory target, so the count is 12, the
// buffer reads "first-second" and no file "a" is written.
TEST_F(MemoryRun, ArchiveEntriesGoToTheMemoryTargetInOrder) {
  std::string archive = put_archive(build_zip({{.name = "a", .data = "first-"}, {.name = "b", .data = "second", .method = 8}}));
  char target[64] = {};
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_ToMemory(target, sizeof target);
  EXPECT_EQ(Untorvik(), 12);
  EXPECT_STREQ(target, "first-second");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

// Only the first nine bytes of the image are kept; that short image must return 0 and raise error
// 51.
TEST_F(MemoryRun, ShortImageIsError51) {
  std::string image = build_memory_image("abc", 0).substr(0, 9);
  char target[8];
  EXPECT_EQ(Untorvik_InMemory(image.data(), static_cast<uint32_t>(image.size()), target, sizeof target), 0);
  EXPECT_EQ(Untorvik_GetLastError(), 51);
}

}  // namespace
}  // namespace untorvik_test

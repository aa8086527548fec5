// Tests of debug output: written to standard error only while TORVIK_DEBUG
// is on.
#include <gtest/gtest.h>

#include <ostream>
#include <stdlib.h>

#include <string>

#include "platform/debug_output.h"

namespace {

// `written` is both the expected debug_output_enabled() result and whether the text reaches
// standard error.
struct DebugCase {
  const char *setting;  // nullptr: unset
  bool written;
};

std::ostream &operator<<(std::ostream &out, const DebugCase &c) {
  return out << (c.setting ? c.setting : "(unset)");
}

// Unsetting the variable after each case keeps one setting from leaking into the next case or into
// other tests.
class DebugOutput : public testing::TestWithParam<DebugCase> {
 protected:
  void TearDown() override { unsetenv("TORVIK_DEBUG"); }
};

// The setting is read on each call here, since the environment is changed inside the test before
// the check.
TEST_P(DebugOutput, GoesToStandardErrorOnlyWhenOn) {
  if (GetParam().setting) {
    setenv("TORVIK_DEBUG", GetParam().setting, 1);
  } else {
    unsetenv("TORVIK_DEBUG");
  }
  EXPECT_EQ(platform::debug_output_enabled(), GetParam().written);
  testing::internal::CaptureStderr();
  platform::debug_output("Torvik_ArchiveName()\n");
  std::string captured = testing::internal::GetCapturedStderr();
  EXPECT_EQ(captured, GetParam().written ? "Torvik_ArchiveName()\n" : "");
}

// Unset, empty and "0" are off, while "1", "yes" and "00" are on, so "00" is not read as the
// number zero.
INSTANTIATE_TEST_SUITE_P(Settings, DebugOutput,
                         testing::Values(DebugCase{nullptr, false}, DebugCase{"", false}, DebugCase{"0", false},
                                         DebugCase{"1", true}, DebugCase{"yes", true}, DebugCase{"00", true}));

}  // namespace

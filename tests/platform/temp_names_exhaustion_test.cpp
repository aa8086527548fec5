// Slow test of unique temporary names: with almost every number of a
// directory taken, only the free names are handed out, then none.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/temp_files.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using TempNames = Sandbox;

TEST_F(TempNames, FullDirectoryHandsOutOnlyFreeNamesThenNone) {
  fs::create_directories(c_root() / "busy");
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    if (n % 4096 == 7) continue;
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "p%04X.tmp", n);
    std::ofstream(c_root() / "busy" / leaf) << "taken";
  }
  std::set<std::string> names;
  for (int i = 0; i < 16; ++i) {
    std::string name;
    ASSERT_EQ(platform::make_temp_file_name("C:\\busy\\", "p", name), platform::Status::ok);
    names.insert(name);
    EXPECT_EQ(fs::file_size(*platform::to_host_path(name)), 0u) << name;
  }
  EXPECT_EQ(names.size(), 16u);
  std::string name;
  EXPECT_EQ(platform::make_temp_file_name("C:\\busy", "p", name), platform::Status::already_exists);
}

}  // namespace
}  // namespace platform_test

// The fixture of the platform tests: a fresh host directory per test with a
// fixed drive C: and a removable drive A: mapped into it, UTC as the time
// zone, and every process-wide hook put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/attributes.h"
#include "platform/file_times.h"
#include "platform/operation_faults.h"
#include "platform/paths.h"
#include "platform/write_faults.h"

namespace platform_test {

namespace fs = std::filesystem;

// The whole content of a host file ("" when it cannot be read).
inline std::string read_host(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Sandbox : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(c_root());
    fs::create_directories(a_root());
    saved_cwd_ = fs::current_path();
    setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";A=" + a_root().string() + ",removable").c_str(), 1);
    setenv("TZ", "UTC", 1);
    platform::reload_drives();
  }

  void TearDown() override {
    std::error_code ignored;
    fs::current_path(saved_cwd_, ignored);
    unsetenv("TORVIK_DRIVES");
    unsetenv("TZ");
    platform::reload_drives();
    platform::clear_write_faults();
    platform::clear_operation_faults();
    platform::simulate_missing_extended_attributes(false);
    platform::set_tick_count_source(nullptr);
    // Read-only entries must be made writable again before they can go.
    for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }

  fs::path c_root() const { return root_ / "c"; }
  fs::path a_root() const { return root_ / "a"; }

  // Writes a host file under C: (`relative` uses '/'), creating its directories.
  fs::path make_file(const std::string &relative, const std::string &content = "data") {
    fs::path path = c_root() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  fs::path root_;
  fs::path saved_cwd_;
};

}  // namespace platform_test

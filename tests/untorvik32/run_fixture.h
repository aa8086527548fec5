// The fixture of the whole-run tests: options reset, a fresh folder, the
// callback recorder, and helpers that write an archive and run the library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/messages.h"
#include "platform/scripted_ui.h"
#include "untorvik32.h"
#include "zip_fixture.h"

namespace untorvik_test {

class RunTest : public testing::Test {
 protected:
  RunTest() { Untorvik_Initialise(); }
  ~RunTest() override { Untorvik_Initialise(); }

  // Writes `bytes` as an archive in the folder; the path the library is given.
  std::string put_archive(const std::string &bytes, const std::string &name = "test.zip") {
    write_file(dir / name, bytes);
    return (dir / name).string();
  }
  std::string out_folder() {
    std::filesystem::create_directories(dir / "out");
    return (dir / "out").string();
  }
  int32_t list(const std::string &archive) {
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_View(1);
    return Untorvik();
  }
  int32_t extract(const std::string &archive) {
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_ExtractTo(out_folder().c_str());
    return Untorvik();
  }
  int32_t test(const std::string &archive) {
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_Test(1);
    return Untorvik();
  }

  TempFolder dir;
  Recorder recorder;
};

}  // namespace untorvik_test

// The install as the README describes it: `cmake --install` of the library,
// development and command components into a fresh prefix; the example program
// in examples/consumer built against that prefix with find_package and with
// pkg-config, run, making and reading an archive; and the installed commands
// finding their libraries and the stub library from where they lie.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs a shell command line; its exit status and everything it printed.
Outcome run(const std::string &command) {
  Outcome o;
  std::FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return o;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.output.append(buffer, n);
  int status = pclose(pipe);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// Appended piece by piece: GCC 12 warns falsely on a literal + string.
std::string quoted(const fs::path &path) {
  std::string text = "'";
  text.append(path.string());
  text.push_back('\'');
  return text;
}

class InstalledTree : public testing::Test {
 protected:
  // One install for all cases of the suite: it is the costly part.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "torvik-install-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = new fs::path(pattern);
    for (const char *component : {"torvik32", "untorvik32", "development", "commands"}) {
      Outcome o = run(std::string("'") + TORVIK_CMAKE_COMMAND + "' --install " + quoted(TORVIK_BINARY_DIR) +
                      " --prefix " + quoted(prefix()) + " --component " + component);
      if (o.status != 0) {
        install_failure_ = new std::string(o.output);
        return;
      }
    }
  }
  static void TearDownTestSuite() {
    if (root_) fs::remove_all(*root_);
    delete root_;
    delete install_failure_;
    root_ = nullptr;
    install_failure_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(root_, nullptr) << "no temporary folder";
    ASSERT_EQ(install_failure_, nullptr) << *install_failure_;
  }

  static fs::path prefix() { return *root_ / "prefix"; }
  static fs::path libdir() { return prefix() / TORVIK_INSTALL_LIBDIR; }
  static fs::path bindir() { return prefix() / TORVIK_INSTALL_BINDIR; }
  // A fresh folder for one program's archive.
  static fs::path work(const std::string &name) {
    fs::path folder = *root_ / name;
    fs::create_directories(folder);
    return folder;
  }
  static fs::path example() { return fs::path(TORVIK_SOURCE_DIR) / "examples" / "consumer"; }

  // The example's own check: the text made into an archive comes back.
  static void expect_round_trip(const Outcome &o) {
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("torvik32 0.71"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("||note.txt|59|"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("round trip ok"), std::string::npos) << o.output;
  }

  static fs::path *root_;
  static std::string *install_failure_;
};

fs::path *InstalledTree::root_ = nullptr;
std::string *InstalledTree::install_failure_ = nullptr;

TEST_F(InstalledTree, HoldsTheLibrariesWithTheirLinksHeadersPackageFilesAndManualPages) {
  for (const char *name : {"libtorvik32.so", "libtorvik32.so.0", "libtorvik32.so.0.71", "libuntorvik32.so",
                           "libuntorvik32.so.0", "libuntorvik32.so.0.71", "libtorsfx32.so",
                           "pkgconfig/torvik32.pc", "pkgconfig/untorvik32.pc", "cmake/torvik32/torvik32Config.cmake"})
    EXPECT_TRUE(fs::exists(libdir() / name)) << name;
  EXPECT_TRUE(fs::is_symlink(libdir() / "libtorvik32.so.0"));
  EXPECT_TRUE(fs::exists(prefix() / "include" / "torvik32.h"));
  EXPECT_TRUE(fs::exists(prefix() / "include" / "untorvik32.h"));
  EXPECT_TRUE(fs::exists(prefix() / "include" / "torvik_common.h"));
  EXPECT_TRUE(fs::exists(prefix() / "share" / "man" / "man1" / "torvik.1"));
  EXPECT_TRUE(fs::exists(prefix() / "share" / "man" / "man1" / "untorvik.1"));
  // Nothing of the build tree is referred to: the tree may be moved.
  for (const char *name : {"pkgconfig/torvik32.pc", "cmake/torvik32/torvik32Targets.cmake"}) {
    Outcome o = run("grep -c " + quoted(TORVIK_BINARY_DIR) + " " + quoted(libdir() / name));
    EXPECT_EQ(o.output, "0\n") << name;
  }
}

TEST_F(InstalledTree, AProgramBuildsWithFindPackageAndMakesAndReadsAnArchive) {
  fs::path build = work("cmake-build");
  Outcome o = run("'" TORVIK_CMAKE_COMMAND "' -S " + quoted(example()) + " -B " + quoted(build) +
                  " -DCMAKE_PREFIX_PATH=" + quoted(prefix()) + " -DCMAKE_C_COMPILER='" TORVIK_C_COMPILER
                  "' -DCMAKE_C_FLAGS='" TORVIK_CONSUMER_FLAGS "' -DCMAKE_EXE_LINKER_FLAGS='" TORVIK_CONSUMER_LINK_FLAGS
                  "' -DCMAKE_BUILD_TYPE=Release");
  ASSERT_EQ(o.status, 0) << o.output;
  o = run("'" TORVIK_CMAKE_COMMAND "' --build " + quoted(build));
  ASSERT_EQ(o.status, 0) << o.output;
  // The program finds the installed libraries through the run path CMake gave it.
  fs::path folder = work("cmake-run");
  expect_round_trip(run("env -u LD_LIBRARY_PATH " + quoted(build / "archive_round_trip") + " " + quoted(folder)));
  EXPECT_TRUE(fs::exists(folder / "round_trip.zip"));
}

TEST_F(InstalledTree, AProgramBuildsWithPkgConfigAndMakesAndReadsAnArchive) {
  if (std::string(TORVIK_PKG_CONFIG).empty()) GTEST_SKIP() << "pkg-config is not installed";
  const std::string pkg_config =
      "PKG_CONFIG_PATH=" + quoted(libdir() / "pkgconfig") + " '" TORVIK_PKG_CONFIG "' ";
  Outcome flags = run(pkg_config + "--cflags --libs torvik32 untorvik32");
  ASSERT_EQ(flags.status, 0) << flags.output;
  EXPECT_NE(flags.output.find("-ltorvik32"), std::string::npos);
  EXPECT_NE(flags.output.find("-luntorvik32"), std::string::npos);
  while (!flags.output.empty() && flags.output.back() == '\n') flags.output.pop_back();

  fs::path folder = work("pkg-config-run");
  fs::path program = folder / "archive_round_trip";
  Outcome o = run("'" TORVIK_C_COMPILER "' " TORVIK_CONSUMER_FLAGS " -o " + quoted(program) + " " +
                  quoted(example() / "archive_round_trip.c") + " " + flags.output + " " TORVIK_CONSUMER_LINK_FLAGS);
  ASSERT_EQ(o.status, 0) << o.output;
  expect_round_trip(run("LD_LIBRARY_PATH=" + quoted(libdir()) + " " + quoted(program) + " " + quoted(folder)));
}

TEST_F(InstalledTree, InstalledCommandsFindTheirLibrariesAndTheStub) {
  fs::path folder = work("commands");
  std::FILE *file = std::fopen((folder / "a.txt").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("installed\n", file);
  std::fclose(file);
  const std::string in = "cd " + quoted(folder) + " && env -u LD_LIBRARY_PATH ";
  EXPECT_EQ(run(in + quoted(bindir() / "torvik") + " --help").status, 0);
  Outcome o = run(in + quoted(bindir() / "torvik") + " -q a.zip a.txt");
  ASSERT_EQ(o.status, 0) << o.output;
  o = run(in + quoted(bindir() / "untorvik") + " -l a.zip");
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("a.txt"), std::string::npos) << o.output;
  // The stub library is looked for beside the compression library.
  o = run(in + quoted(bindir() / "torvik") + " -q --sfx s a.txt");
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(fs::exists(folder / "s.EXE"));
}

}  // namespace

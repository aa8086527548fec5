// Fixture of the self-extractor tests: a fresh folder per test, the commands
// of the build run as programs with the host's own paths, and trees of files
// read back for comparison.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace sfx_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

inline std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder`, by its path relative to it.
inline std::map<std::string, std::string> tree_of(const fs::path &folder) {
  std::map<std::string, std::string> out;
  if (!fs::exists(folder)) return out;
  for (auto &e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = read_file(e.path());
  }
  return out;
}

class SfxFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sfx-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(temp());
    fs::create_directories(source());
    fs::create_directories(place());
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path temp() const { return root_ / "tmp"; }
  fs::path source() const { return root_ / "source"; }  // where archives are made
  fs::path place() const { return root_ / "place"; }    // where they are run

  static std::string program(const std::string &name) { return std::string(TORVIK_BINARY_DIR) + "/bin/" + name; }

  // Runs `command` in `folder` with standard input from `input`, standard
  // error joined to the output, no drive mapping and the test's own
  // temporary folder.
  Outcome run_in(const fs::path &folder, const std::string &command, const std::string &input = "") {
    fs::path input_file = temp() / "input.txt";
    write_file(input_file, input);
    std::string line = "cd " + quoted(folder.string()) + " && env -u TORVIK_DRIVES TMPDIR=" +
                       quoted(temp().string()) + " " + command + " <" + quoted(input_file.string()) + " 2>&1";
    Outcome o;
    std::FILE *pipe = popen(line.c_str(), "r");
    if (!pipe) return o;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.output.append(buffer, n);
    int status = pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(input_file);
    return o;
  }

  // A small tree below source()/src: text, binary, empty and nested files.
  void make_tree() {
    write_file(source() / "src/a.txt", "hello, self-extractor\n");
    write_file(source() / "src/empty.txt", "");
    std::string binary;
    uint32_t x = 12345;
    for (int i = 0; i < 150000; ++i) {
      x = x * 1103515245u + 12345u;
      binary += static_cast<char>((i % 3 == 0) ? (x >> 24) : 'a' + (i % 17));
    }
    write_file(source() / "src/sub/b.bin", binary);
    write_file(source() / "src/sub/deeper/c.txt", std::string(5000, 'c'));
  }

  // Builds source()/NAME with the torvik command and the given options over
  // src; returns the archive's path (the .EXE default added when NAME has no
  // extension).
  fs::path build(const std::string &name, const std::string &options) {
    Outcome o = run_in(source(), quoted(program("torvik")) + " -q --sfx " + options + " " + quoted(name) + " src");
    EXPECT_EQ(o.status, 0) << o.output;
    fs::path made = source() / name;
    if (made.extension().empty()) made += ".EXE";
    EXPECT_TRUE(fs::exists(made)) << o.output;
    return made;
  }

  std::map<std::string, std::string> source_tree() const {
    std::map<std::string, std::string> out;
    for (auto &[name, bytes] : tree_of(source() / "src")) out["src/" + name] = bytes;
    return out;
  }

  fs::path root_;
};

}  // namespace sfx_test

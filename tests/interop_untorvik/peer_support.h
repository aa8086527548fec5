// What the tests of peers' ZIP64 archives share: a fresh folder per test,
// files, shell commands, Python run on a script of the test, and the
// library's messages recorded through its Ex callback.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "untorvik32.h"

namespace peer_support {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool have_program(const std::string &name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline int shell(const std::string &command) { return std::system(command.c_str()); }

inline std::string quoted(const fs::path &p) { return "'" + p.string() + "'"; }

inline std::vector<std::string> split(const std::string &text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

struct Message {
  int kind;
  std::string text;
};

inline int16_t record_message(int32_t, int32_t kind, const char *text, intptr_t user) {
  reinterpret_cast<std::vector<Message> *>(user)->push_back({kind, text});
  return 0;
}

// A folder of its own under the temporary directory for each test, the
// library reset and recording, both undone at the end.
class PeerFolder {
 public:
  explicit PeerFolder(const std::string &prefix) {
    static unsigned tag = std::random_device{}();
    static int counter = 0;
    dir_ = fs::temp_directory_path() / (prefix + std::to_string(tag) + "_" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Untorvik_Initialise();
    Untorvik_InstallCallbackEx(&record_message, reinterpret_cast<intptr_t>(&messages));
  }
  ~PeerFolder() {
    Untorvik_InstallCallback(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  PeerFolder(const PeerFolder &) = delete;
  PeerFolder &operator=(const PeerFolder &) = delete;

  const fs::path &path() const { return dir_; }
  fs::path operator/(const std::string &name) const { return dir_ / name; }

  // Runs `script` with python3 and the arguments; its exit status.
  int python(const std::string &script, const std::string &arguments) {
    const fs::path file = dir_ / ("script" + std::to_string(scripts_++) + ".py");
    write_file(file, script);
    return shell("python3 " + quoted(file) + " " + arguments);
  }

  std::vector<std::string> texts(int kind) const {
    std::vector<std::string> out;
    for (const auto &m : messages)
      if (m.kind == kind) out.push_back(m.text);
    return out;
  }

  std::vector<Message> messages;

 private:
  fs::path dir_;
  int scripts_ = 0;
};

}  // namespace peer_support

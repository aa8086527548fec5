// What Quenza's tests share: a fresh temporary folder per test, the recording
// stand-in libraries with their log, and a main window on the headless toolkit.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/frm_main.h"
#include "headless/headless_toolkit.h"
#include "system/library_binding.h"

namespace quenza::testing {

class TempFolder {
 public:
  TempFolder() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("quenza-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path &path() const { return path_; }
  std::string file(const std::string &name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string &path, const std::string &content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::string &path) {
  std::ifstream input(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// The recording stand-in for both libraries (tests/quenza/fake_libraries.cpp).
class FakeLibraries {
 public:
  FakeLibraries() {
    set_library_files(QUENZA_FAKE_LIBRARY, QUENZA_FAKE_LIBRARY);
    handle_ = dlopen(QUENZA_FAKE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    log_ = reinterpret_cast<const char *(*)()>(dlsym(handle_, "Fake_Log"));
    reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "Fake_Reset"));
    set_messages_ = reinterpret_cast<void (*)(int, int, const char *)>(dlsym(handle_, "Fake_SetMessages"));
    clear_log_ = reinterpret_cast<void (*)()>(dlsym(handle_, "Fake_ClearLog"));
    reset_();
  }
  ~FakeLibraries() {
    set_library_files(torvik_library_file, untorvik_library_file);
    if (handle_ != nullptr) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr && log_ != nullptr; }
  std::string log() const { return log_(); }
  void reset() { reset_(); }
  // Forgets the calls logged so far and keeps the scripted messages.
  void reset_log_only() { clear_log_(); }
  // Messages ("kind|text" per line) sent by the library's runs in view mode
  // (view = 1) or any other mode (view = 0).
  void set_messages(int library, int view, const std::string &lines) { set_messages_(library, view, lines.c_str()); }

 private:
  void *handle_ = nullptr;
  const char *(*log_)() = nullptr;
  void (*reset_)() = nullptr;
  void (*clear_log_)() = nullptr;
  void (*set_messages_)(int, int, const char *) = nullptr;
};

// The texts of kind 21 as the decompression library sends them, after the frame.
inline std::string listed(const std::string &archive, const std::string &folder, const std::string &name,
                          const std::string &method = "80") {
  return archive + "|" + folder + "|" + name + "|1000|400|60|2024-05-17|13:45:08|32|" + method +
         "|0|1a2b3c4d|1|2.0|2.0|0|0||";
}

// Counts the occurrences of `part` in `text`.
inline int count_of(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace quenza::testing

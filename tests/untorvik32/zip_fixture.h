// Small archives built byte by byte inside the tests (stored, or deflated with
// zlib as an outside oracle), a fresh temporary folder per test, and a
// recorder for the library's callback messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace untorvik_test {

struct TestEntry {
  std::string name;
  std::string data;
  uint16_t method = 0;  // 0 stored, 8 deflated (zlib level 6), anything else stored as is
  uint16_t flags = 0;
  uint32_t date_time = 0x5A8B7000;  // 2025-04-11 14:00:00
  uint32_t external_attributes = 0x20;
  uint16_t internal_attributes = 0;
  uint8_t version_made_by = 20;
  uint8_t version_needed = 20;
  std::string extra;
  std::string comment;
  bool data_descriptor = false;  // zeros in the local header, a descriptor after the data
  bool wrong_crc = false;        // the headers claim a CRC one off the real one
  std::string raw_data;          // when set, stored as the entry data in place of `data`
};

// Raw Deflate data of `data` made by zlib.
std::string deflate_raw(const std::string &data, int level = 6);

// A whole archive: local headers and data, central directory, end record.
std::string build_zip(const std::vector<TestEntry> &entries, const std::string &archive_comment = "");

// The 14-byte memory image header followed by the entry data.
std::string build_memory_image(const std::string &data, uint16_t method, uint8_t flags = 8);

uint32_t crc_of(const std::string &data);

std::string read_file(const std::filesystem::path &path);
void write_file(const std::filesystem::path &path, const std::string &bytes);

// A fresh folder under the temporary directory, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct Message {
  int kind;
  std::string text;
};

// Collects every callback message; `reply` answers them (0 by default).
class Recorder {
 public:
  Recorder();  // installs itself as the Ex callback
  ~Recorder();  // and removes itself
  Recorder(const Recorder &) = delete;
  Recorder &operator=(const Recorder &) = delete;
  std::vector<Message> messages;
  std::function<int16_t(int kind, const std::string &text)> reply;

  std::vector<std::string> texts(int kind) const;
  // The code fields of every ErrorReport or WarningReport, in order.
  std::vector<int> codes(int kind) const;
};

// Splits a message's text at "|" (the trailing empty piece dropped).
std::vector<std::string> fields(const std::string &text);

}  // namespace untorvik_test

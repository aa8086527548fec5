// Fixture of the compression library tests: a fresh host directory per test
// with drive C: mapped into it, a temporary folder and working folder inside
// it, UTC as the time zone, and a small independent ZIP reader (zlib inflates)
// to check what the library wrote.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/write_faults.h"
#include "torvik32.h"

namespace torvik_test {

namespace fs = std::filesystem;

// Combines two bytes as a little-endian value: bytes 0x34 then 0x12 give 0x1234. Each byte is cast
// to unsigned char first, so a byte such as 0xFF is not sign-extended into the upper bits. The
// caller must keep at + 1 inside b.
inline uint16_t le16(const std::string &b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Puts the lower address in the low half, so the bytes 78 56 34 12 read as 0x12345678.
inline uint32_t le32(const std::string &b, std::size_t at) {
  return le16(b, at) | (static_cast<uint32_t>(le16(b, at + 2)) << 16);
}

// One entry as an independent reader sees it.
struct ReadEntry {
  std::string name;
  // All fields come from the central header except local_flags, which is read from the entry's own
  // local header.
  uint16_t version_made_by = 0, version_needed = 0, flags = 0, local_flags = 0, method = 0;
  uint32_t dos_date_time = 0, crc = 0, compressed = 0, uncompressed = 0, external = 0, offset = 0;
  uint16_t internal = 0;
  std::string data;  // inflated or stored contents
  // True only when the four bytes right after the compressed data are 0x08074B50.
  bool has_descriptor = false;
};

// ok becomes true only after every entry has passed. On the first failure, error names the problem
// and entries keeps the ones read before it.
struct ReadArchive {
  bool ok = false;
  std::string error;
  std::vector<ReadEntry> entries;
  std::string comment;
};

// Inflates raw Deflate with zlib; nullopt-like empty + ok=false on error.
inline bool inflate_raw(const std::string &in, std::string &out, std::size_t expected) {
  // Value-initialising leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
  z_stream z{};
  // Window bits of -15 select raw Deflate with no zlib header or trailer.
  if (inflateInit2(&z, -15) != Z_OK) return false;
  // The spare byte lets a stream that is one byte too long still finish, and out.resize then shows
  // expected + 1 bytes to the caller's size check. A longer stream runs out of room, and inflate
  // does not return Z_STREAM_END.
  out.assign(expected + 1, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // All input and all output room are given at once, so only Z_STREAM_END counts as success.
  int r = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

// Reads an archive from its end record, the way outside readers do.
inline ReadArchive read_zip(const std::string &bytes) {
  ReadArchive a;
  // 22 bytes is the fixed part of an end record.
  if (bytes.size() < 22) {
    a.error = "short";
    return a;
  }
  std::size_t end = std::string::npos;
  // Scans backward from offset size - 22 down to 0, so the last signature wins and a comment may
  // follow the record. The test i-- > 0 decrements before use, so a 22-byte input checks only
  // offset 0.
  for (std::size_t i = bytes.size() - 22 + 1; i-- > 0;) {
    if (le32(bytes, i) == 0x06054B50) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) {
    a.error = "no end record";
    return a;
  }
  // Offsets 10, 16 and 20 of the end record hold the total entry count, the central directory
  // offset and the archive comment length.
  uint16_t count = le16(bytes, end + 10);
  uint32_t cd = le32(bytes, end + 16);
  a.comment = bytes.substr(end + 22, le16(bytes, end + 20));
  std::size_t p = cd;
  // Each central header is 46 fixed bytes followed by the name, extra field and comment, whose
  // lengths sit at p + 28, p + 30 and p + 32.
  for (uint16_t i = 0; i < count; ++i) {
    if (p + 46 > bytes.size() || le32(bytes, p) != 0x02014B50) {
      a.error = "bad central header";
      return a;
    }
    ReadEntry e;
    e.version_made_by = le16(bytes, p + 4);
    e.version_needed = le16(bytes, p + 6);
    e.flags = le16(bytes, p + 8);
    e.method = le16(bytes, p + 10);
    e.dos_date_time = le32(bytes, p + 12);
    e.crc = le32(bytes, p + 16);
    e.compressed = le32(bytes, p + 20);
    e.uncompressed = le32(bytes, p + 24);
    uint16_t n = le16(bytes, p + 28), x = le16(bytes, p + 30), c = le16(bytes, p + 32);
    e.internal = le16(bytes, p + 36);
    e.external = le32(bytes, p + 38);
    e.offset = le32(bytes, p + 42);
    e.name = bytes.substr(p + 46, n);
    // Moves p to the next central header before the local header is visited, because later steps
    // only use l.
    p += 46 + n + x + c;
    std::size_t l = e.offset;
    // A local header has a 30-byte fixed part, with the name length at l + 26 and the extra length
    // at l + 28.
    if (l + 30 > bytes.size() || le32(bytes, l) != 0x04034B50) {
      a.error = "bad local header for " + e.name;
      return a;
    }
    e.local_flags = le16(bytes, l + 6);
    if (bytes.substr(l + 30, le16(bytes, l + 26)) != e.name) {
      a.error = "local name differs for " + e.name;
      return a;
    }
    // The data starts after the local name and the local extra field. The local extra length is
    // read again here because it may differ from the central one.
    std::size_t data = l + 30 + le16(bytes, l + 26) + le16(bytes, l + 28);
    std::string raw = bytes.substr(data, e.compressed);
    // Method 8 is Deflate. Any other method is copied as stored bytes.
    if (e.method == 8) {
      if (!inflate_raw(raw, e.data, e.uncompressed)) {
        a.error = "inflate failed for " + e.name;
        return a;
      }
    } else {
      e.data = raw;
    }
    e.has_descriptor = data + e.compressed + 4 <= bytes.size() && le32(bytes, data + e.compressed) == 0x08074B50;
    // The CRC-32 and the size of the decoded bytes must match the central header for both stored
    // and inflated entries.
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), static_cast<uInt>(e.data.size()));
    if (crc != e.crc || e.data.size() != e.uncompressed) {
      a.error = "crc or size mismatch for " + e.name;
      return a;
    }
    a.entries.push_back(std::move(e));
  }
  a.ok = true;
  return a;
}

// Messages a run sent, in order.
struct Message {
  // The callback's second argument, kept as given. text is copied into a std::string at once.
  int kind;
  std::string text;
};

class TorvikSandbox : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's own buffer.
    std::string pattern = (fs::temp_directory_path() / "torvik-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // canonical resolves any symlink in the temporary path, so every path built from root_ is
    // fully resolved.
    root_ = fs::canonical(pattern);
    fs::create_directories(c_root() / "tmp");
    fs::create_directories(c_root() / "work");
    saved_cwd_ = fs::current_path();
    // The variables must be set before reload_drives so the drive map is re-read with C: pointing
    // into this test's folder.
    setenv("TORVIK_DRIVES", ("C=" + c_root().string()).c_str(), 1);
    setenv("TMPDIR", (c_root() / "tmp").c_str(), 1);
    // A fixed zone makes local times written by the library the same on any host.
    setenv("TZ", "UTC", 1);
    platform::reload_drives();
    // Relative names used by a test resolve inside work().
    fs::current_path(c_root() / "work");
    // These are function statics that outlive a test, so each test starts with them empty.
    messages().clear();
    replies().clear();
    // Options are reset first, then the recorder is installed for this test's run.
    Torvik_Initialise();
    Torvik_InstallCallback(&record_message);
  }

  void TearDown() override {
    std::error_code ignored;
    // Leaves the working folder first, because it lies inside root_, which is removed below. The
    // error_code overloads keep teardown from throwing.
    fs::current_path(saved_cwd_, ignored);
    Torvik_InstallCallback(nullptr);
    Torvik_Initialise();
    unsetenv("TORVIK_DRIVES");
    unsetenv("TMPDIR");
    unsetenv("TZ");
    // Re-reads the drive map after unsetting the variables, so later code no longer sees this
    // test's C: mapping.
    platform::reload_drives();
    platform::clear_write_faults();
    // Adds owner rights to every entry so that read-only files or folders made by a test do not
    // stop remove_all.
    for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }

  fs::path c_root() const { return root_ / "c"; }
  fs::path work() const { return c_root() / "work"; }

  // The path is relative to work(). Parent folders are created, and the default content is the
  // four bytes "data".
  fs::path make_file(const std::string &relative, const std::string &content = "data") {
    fs::path path = work() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // A missing file yields an empty string.
  static std::string read_host(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void write_host(const fs::path &path, const std::string &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Library path of a host path under C:.
  std::string lib(const fs::path &host) const { return platform::to_library_path(host.string()).value_or(""); }

  bool temp_folder_empty() const { return fs::is_empty(c_root() / "tmp"); }

  // Files under the working folder other than `except`, that end in .TMP.
  bool stray_temporary_files() const {
    // Returns true at the first entry whose extension is exactly .TMP. The comparison is
    // case-sensitive, so .tmp is not counted.
    for (auto &e : fs::recursive_directory_iterator(c_root())) {
      if (e.path().extension() == ".TMP") return true;
    }
    return false;
  }


 public:
  // Kept in a function-local static so the static recorder, installed as a plain function pointer,
  // can reach it.
  static std::vector<Message> &messages() {
    static std::vector<Message> list;
    return list;
  }
  // Replies by kind; the first queued reply is used once, then 0.
  static std::map<int, std::vector<int16_t>> &replies() {
    static std::map<int, std::vector<int16_t>> map;
    return map;
  }
  // The first argument is ignored. replies()[kind] inserts an empty queue for a new kind. With
  // replies()[3] = {1, 2}, the first kind-3 message gets 1, the second gets 2 and any later one
  // gets 0.
  static int16_t record_message(int32_t, int32_t kind, const char *text) {
    messages().push_back({kind, text});
    auto &queue = replies()[kind];
    if (queue.empty()) return 0;
    int16_t reply = queue.front();
    queue.erase(queue.begin());
    return reply;
  }
  static std::vector<std::string> texts_of(int kind) {
    std::vector<std::string> out;
    for (auto &m : messages())
      if (m.kind == kind) out.push_back(m.text);
    return out;
  }
  // Splits on '|'. "|a" gives {"", "a"} and "a||b" gives {"a", "", "b"}, but a trailing bar adds
  // no empty field: "a|b|" gives {"a", "b"}, and "" gives none.
  static std::vector<std::string> fields(const std::string &text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
      out.push_back(text.substr(start, bar - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
  }

 protected:
  // When names repeat, the later entry's data replaces the earlier one.
  std::map<std::string, std::string> contents(const ReadArchive &a) const {
    std::map<std::string, std::string> out;
    for (auto &e : a.entries) out[e.name] = e.data;
    return out;
  }

  fs::path root_;
  fs::path saved_cwd_;
};

}  // namespace torvik_test

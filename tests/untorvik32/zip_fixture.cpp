// Test archives built byte by byte, zlib as the Deflate oracle, temporary
// folders and the callback recorder shared by the untorvik32 tests.
#include "zip_fixture.h"

#include <zlib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>

#include "untorvik32.h"

namespace untorvik_test {
namespace {

// Writes v little-endian, keeping only its low 16 bits, so put16 of 65,537 writes 1.
void put16(std::string &s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string &s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// The user value is the Recorder passed by its constructor. A null text is stored as empty, and
// without a reply every message is answered 0.
int16_t record_message(int32_t, int32_t kind, const char *text, intptr_t user) {
  auto *recorder = reinterpret_cast<Recorder *>(user);
  recorder->messages.push_back({kind, text ? text : ""});
  return recorder->reply ? recorder->reply(kind, text ? text : "") : 0;
}

}  // namespace

// Returns the standard CRC-32 of the whole string, started from 0.
uint32_t crc_of(const std::string &data) {
  return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef *>(data.data()),
                                       static_cast<uInt>(data.size())));
}

std::string deflate_raw(const std::string &data, int level) {
  z_stream z{};
  // Window bits of −15 give raw Deflate with no zlib header or checksum.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
  // The buffer is deflateBound plus a margin, so one Z_FINISH call has room for the whole output.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Trimmed to the bytes actually produced.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string build_zip(const std::vector<TestEntry> &entries, const std::string &archive_comment) {
  std::string body, central;
  for (const auto &e : entries) {
    // Non-empty raw_data wins over everything. Otherwise method 8 deflates data and any other
    // method stores it unchanged.
    std::string stored = !e.raw_data.empty() ? e.raw_data : (e.method == 8 ? deflate_raw(e.data) : e.data);
    // wrong_crc adds 1 to the CRC in both headers and in the descriptor.
    uint32_t crc = crc_of(e.data) + (e.wrong_crc ? 1 : 0);
    uint16_t flags = static_cast<uint16_t>(e.flags | (e.data_descriptor ? 0x08 : 0));
    // Offsets are 32-bit and count from the start of body.
    uint32_t offset = static_cast<uint32_t>(body.size());
    std::string local;
    put32(local, 0x04034B50);
    put16(local, e.version_needed);
    put16(local, flags);
    put16(local, e.method);
    put32(local, e.date_time);
    // With a data descriptor, the local CRC and sizes are zero and the 16-byte descriptor after
    // the data carries them.
    put32(local, e.data_descriptor ? 0 : crc);
    put32(local, e.data_descriptor ? 0 : static_cast<uint32_t>(stored.size()));
    put32(local, e.data_descriptor ? 0 : static_cast<uint32_t>(e.data.size()));
    put16(local, static_cast<uint32_t>(e.name.size()));
    put16(local, static_cast<uint32_t>(e.extra.size()));
    body += local + e.name + e.extra + stored;
    if (e.data_descriptor) {
      put32(body, 0x08074B50);
      put32(body, crc);
      put32(body, static_cast<uint32_t>(stored.size()));
      put32(body, static_cast<uint32_t>(e.data.size()));
    }
    put32(central, 0x02014B50);
    put16(central, e.version_made_by);
    put16(central, e.version_needed);
    put16(central, flags);
    put16(central, e.method);
    put32(central, e.date_time);
    put32(central, crc);
    put32(central, static_cast<uint32_t>(stored.size()));
    put32(central, static_cast<uint32_t>(e.data.size()));
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, static_cast<uint32_t>(e.extra.size()));
    put16(central, static_cast<uint32_t>(e.comment.size()));
    // The disk number start is 0.
    put16(central, 0);
    put16(central, e.internal_attributes);
    put32(central, e.external_attributes);
    put32(central, offset);
    central += e.name + e.extra + e.comment;
  }
  std::string end;
  put32(end, 0x06054B50);
  put16(end, 0);
  put16(end, 0);
  // The counts go through put16, so only their low 16 bits are written: 65,537 entries give 1.
  put16(end, static_cast<uint32_t>(entries.size()));
  put16(end, static_cast<uint32_t>(entries.size()));
  put32(end, static_cast<uint32_t>(central.size()));
  put32(end, static_cast<uint32_t>(body.size()));
  put16(end, static_cast<uint32_t>(archive_comment.size()));
  // The archive comment follows the end record, with its length in the record's last field.
  return body + central + end + archive_comment;
}

// The 14-byte header is a flags byte, the low byte of method, then the CRC, stored size and
// original size, each 32-bit little-endian.
std::string build_memory_image(const std::string &data, uint16_t method, uint8_t flags) {
  std::string stored = method == 8 ? deflate_raw(data) : data;
  std::string out;
  out += static_cast<char>(flags);
  out += static_cast<char>(method);
  put32(out, crc_of(data));
  put32(out, static_cast<uint32_t>(stored.size()));
  put32(out, static_cast<uint32_t>(data.size()));
  return out + stored;
}

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  // A random tag per process and a counter per folder keep folders apart, both across parallel
  // test processes and within one.
  static const unsigned process_tag = std::random_device{}();
  path_ = std::filesystem::temp_directory_path() /
          ("untorvik_test_" + std::to_string(process_tag) + "_" + std::to_string(counter++));
  // Any folder of the same name is removed first, in case one is left over.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

// Every call takes an error_code, so clean-up failures are ignored rather than thrown from the
// destructor.
TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto &p : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  std::filesystem::remove_all(path_, ec);
}

Recorder::Recorder() {
  // Passes this as the user value, which is why a Recorder cannot be copied.
  Untorvik_InstallCallbackEx(&record_message, reinterpret_cast<intptr_t>(this));
}

Recorder::~Recorder() { Untorvik_InstallCallback(nullptr); }

std::vector<std::string> Recorder::texts(int kind) const {
  std::vector<std::string> out;
  for (const auto &m : messages)
    if (m.kind == kind) out.push_back(m.text);
  return out;
}

std::vector<int> Recorder::codes(int kind) const {
  std::vector<int> out;
  for (const auto &text : texts(kind)) {
    auto f = fields(text);
    // Field 2 holds the code. A text with fewer than three fields gives −1, and std::stoi throws
    // on a non-numeric field.
    out.push_back(f.size() >= 3 ? std::stoi(f[2]) : -1);
  }
  return out;
}

// "a||b" gives a, an empty piece and b; "a|b|" gives a and b; an empty text gives no fields.
std::vector<std::string> fields(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) {
      if (start < text.size()) out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace untorvik_test

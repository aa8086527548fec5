// Little-endian field access for ZIP records: reading from and appending to
// byte buffers, without alignment or host byte-order assumptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// Assembles the value low byte first: the bytes 0x50, 0x4B give 0x4B50.
inline uint16_t load_le16(const void *p) {
  auto b = static_cast<const unsigned char *>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// Each byte is widened to uint32_t before shifting, so b[3] << 24 cannot overflow a signed int.
inline uint32_t load_le32(const void *p) {
  auto b = static_cast<const unsigned char *>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The first four bytes form the low half, the next four the high half.
inline uint64_t load_le64(const void *p) {
  auto b = static_cast<const unsigned char *>(p);
  return static_cast<uint64_t>(load_le32(b)) | (static_cast<uint64_t>(load_le32(b + 4)) << 32);
}

inline void store_le32(void *p, uint32_t v) {
  auto b = static_cast<unsigned char *>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Appends fields to a record being built.
class RecordWriter {
 public:
  // Keeps a reference to `out`, which must outlive the writer; every append returns the writer so
  // fields chain in record order.
  explicit RecordWriter(std::vector<unsigned char> &out) : out_(out) {}
  RecordWriter &u16(uint16_t v) {
    out_.push_back(static_cast<unsigned char>(v));
    out_.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
  }
  RecordWriter &u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  RecordWriter &u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  RecordWriter &bytes(const void *data, std::size_t size) {
    auto p = static_cast<const unsigned char *>(data);
    out_.insert(out_.end(), p, p + size);
    return *this;
  }
  RecordWriter &text(const std::string &s) { return bytes(s.data(), s.size()); }

 private:
  std::vector<unsigned char> &out_;
};

// Reads fields from a record in order; every read is bounds-checked and a
// short record sets ok() to false instead of reading past the end.
class RecordReader {
 public:
  // Reads `data` in place without copying it, so the buffer must outlive the reader.
  RecordReader(const void *data, std::size_t size) : p_(static_cast<const unsigned char *>(data)), size_(size) {}
  // On a short record this returns 0 and leaves the position unchanged. With a 5-byte record,
  // u32() then u16() gives 0 for the u16, ok() false and position() 4.
  uint16_t u16() {
    if (!need(2)) return 0;
    uint16_t v = load_le16(p_ + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = load_le32(p_ + pos_);
    pos_ += 4;
    return v;
  }
  uint64_t u64() {
    if (!need(8)) return 0;
    uint64_t v = load_le64(p_ + pos_);
    pos_ += 8;
    return v;
  }
  // A skip past the end moves nothing and fails the reader.
  void skip(std::size_t n) {
    if (need(n)) pos_ += n;
  }
  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  // Compares remaining bytes with n rather than pos_ + n with size_, so a huge n cannot wrap. Once
  // a read fails, every later read fails too.
  bool need(std::size_t n) {
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const unsigned char *p_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace common

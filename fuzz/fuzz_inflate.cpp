// Fuzz target for inflate: arbitrary bytes as an entry's compressed data, fed
// in spans of a size taken from the first byte. Checks the hand-out sizes and
// totals, and that every stream zlib decodes to its end decodes the same here.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "inflate.h"

namespace {

class SpanInput : public untorvik32::InflateInput {
 public:
  SpanInput(const std::uint8_t *data, std::size_t size, std::size_t span) : data_(data), size_(size), span_(span) {}
  std::span<const std::uint8_t> refill() override {
    const std::size_t take = std::min(span_, size_ - position_);
    // A fresh copy per span, so reading past a span shows up under the sanitizer.
    chunk_.assign(data_ + position_, data_ + position_ + take);
    position_ += take;
    return {chunk_.data(), chunk_.size()};
  }
  void give_back(std::size_t count) override {
    if (count > position_) std::abort();
    position_ -= count;
  }
  std::size_t consumed() const { return position_; }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t span_;
  std::size_t position_ = 0;
  std::vector<std::uint8_t> chunk_;
};

class CollectingOutput : public untorvik32::InflateOutput {
 public:
  void hand_out(std::span<const std::uint8_t> bytes, std::uint32_t total) override {
    // Only the last piece may be short; totals run on.
    if (short_seen || bytes.size() > untorvik32::inflate_hand_out_size) std::abort();
    if (bytes.size() < untorvik32::inflate_hand_out_size) short_seen = true;
    data.insert(data.end(), bytes.begin(), bytes.end());
    if (total != static_cast<std::uint32_t>(data.size())) std::abort();
  }
  std::vector<std::uint8_t> data;
  bool short_seen = false;
};

// zlib's raw inflate of the whole input: true when it reached the end of the stream.
bool zlib_inflate(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef *>(data);
  z.avail_in = static_cast<uInt>(size);
  int status = Z_OK;
  std::uint8_t buffer[65536];
  while (status == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t span = data[0] < 200 ? 1 + data[0] % 32 : 65536;
  ++data;
  --size;

  static std::vector<std::uint8_t> window(untorvik32::inflate_window_size);
  untorvik32::FixedTableCache cache;
  SpanInput input(data, size, span);
  CollectingOutput output;
  const std::int16_t result = untorvik32::inflate_entry(input, output, window, cache);
  if (result != 0 && result != 1 && result != 2) std::abort();
  if (result == 0 && !output.short_seen) std::abort();

  std::vector<std::uint8_t> expected;
  if (zlib_inflate(data, size, expected)) {
    // zlib's checks are at least as strict as ours, so what it decodes we decode.
    if (result != 0 || output.data != expected) std::abort();
  }
  return 0;
}

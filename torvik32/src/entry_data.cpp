// Making one entry's data: encryption header, then stored blocks of 16 KiB or
// the Deflate stream, with the CRC-32 and the input count taken on the way.
#include "entry_data.h"

#include <algorithm>
#include <array>

#include "archive_entry.h"
#include "common/crc32.h"
#include "run_blocks.h"

namespace torvik32 {

EntryDataProducer::EntryDataProducer(DeflateEncoder &encoder, std::string password)
    : encryption_(std::move(password)), encoder_(encoder) {}

void EntryDataProducer::write_entry_data(const uint8_t *data, std::size_t size, EntryDataSink &sink) {
  if (!encryption_.active()) {
    sink.write(data, size);
    return;
  }
  // The encoder's bytes stay as they are: later matches refer to them.
  if (cipher_.size() < block_size) cipher_.resize(block_size);
  while (size > 0) {
    std::size_t n = std::min(size, block_size);
    encryption_.encrypt_copy(data, cipher_.data(), n);
    sink.write(cipher_.data(), n);
    data += n;
    size -= n;
  }
}

EntryDataResult EntryDataProducer::produce(const EntryDataPlan &plan, uint16_t flags, const EntryInputRead &read,
                                           EntryDataSink &sink) {
  EntryDataResult r;
  r.flags = flags;
  r.method = plan.stored ? common::method_stored : common::method_deflated;
  if (encryption_.active()) {
    std::array<uint8_t, common::encryption_header_size> header;
    if (!encryption_.write_encryption_header(plan.check_value, header)) {
      r.no_random_bytes = true;
      return r;
    }
    sink.write(header.data(), header.size());
  }

  uint32_t crc = 0;
  uint64_t count = 0;
  auto take = [&](uint8_t *buffer, uint32_t length) -> int32_t {
    sink.before_read(count);
    int64_t got = read(buffer, length);
    if (got < 0) {
      r.read_failed = true;
      return -1;
    }
    if (got == 0) return 0;
    crc = common::crc32(crc, buffer, static_cast<std::size_t>(got));
    count += static_cast<uint64_t>(got);
    return static_cast<int32_t>(got);
  };

  if (!plan.stored) {
    DeflateEntryFields fields;
    fields.general_purpose_flags = r.flags;
    DeflateReader reader = take;
    DeflateWriter writer = [&](const uint8_t *bytes, std::size_t length) { write_entry_data(bytes, length, sink); };
    DeflateEntryResult d = encoder_.compress(plan.level, plan.output_seekable, reader, writer, fields);
    r.flags = fields.general_purpose_flags;
    r.method = fields.method;
    // The text/binary bit describes deflated data only; an entry that ended stored keeps 0.
    r.internal_attributes = r.method == common::method_deflated ? fields.internal_attributes : 0;
    r.data_size = d.compressed_size;
  } else if (!plan.directory) {
    if (block_.size() < block_size) block_.resize(block_size);
    for (;;) {
      int32_t n = take(block_.data(), block_size);
      if (n <= 0) break;
      // The producer's own block, already counted in the CRC: encrypted in place.
      encryption_.encrypt_buffer(block_.data(), static_cast<std::size_t>(n));
      sink.write(block_.data(), static_cast<std::size_t>(n));
    }
    r.data_size = count;
  }
  r.crc32 = crc;
  r.input_count = count;
  return r;
}

}  // namespace torvik32

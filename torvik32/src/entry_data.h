// The data of one new entry, apart from where it goes: the encryption header,
// the stored or deflated bytes (encrypted when a password is in force), the
// CRC-32 and the counts. It touches no message, run counter or output, only
// the sink it is given, so the run's thread and a worker make the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "deflate_encoder.h"
#include "entry_encryption.h"

namespace torvik32 {

// What an entry's bytes depend on besides its input.
struct EntryDataPlan {
  bool stored = false;
  // A folder entry: stored, nothing read, nothing written.
  bool directory = false;
  int level = 2;
  // Whether the local header can be rewritten afterwards: only then may a
  // deflated entry that does not shrink go out as plain bytes (method 0).
  bool output_seekable = true;
  // Check value of the encryption header (used only with a password).
  uint32_t check_value = 0;
  bool operator==(const EntryDataPlan &) const = default;
};

// Receives what the producer does, in order.
class EntryDataSink {
 public:
  virtual ~EntryDataSink() = default;
  // Before every read of the input; `input_count` bytes were taken before it.
  virtual void before_read(uint64_t input_count) = 0;
  // Bytes for the archive, exactly as they are to be written (encrypted
  // already), one call per write of the output.
  virtual void write(const uint8_t *bytes, std::size_t size) = 0;
};

// Reads up to `length` bytes of the entry's input into `buffer`: the count,
// 0 at the end, -1 on a read error.
using EntryInputRead = std::function<int64_t(uint8_t *buffer, uint32_t length)>;

// What producing one entry's data gave.
struct EntryDataResult {
  uint16_t flags = 0;                // the general purpose flags with the level's bit
  uint16_t method = 0;               // 0 or 8; deflated data may end stored
  uint16_t internal_attributes = 0;  // text bit of deflated data
  uint32_t crc32 = 0;
  uint64_t input_count = 0;          // bytes of input taken
  uint64_t data_size = 0;            // bytes written after the encryption header
  bool read_failed = false;          // a read failed (the data holds what came before)
  bool no_random_bytes = false;      // the encryption header could not be made; nothing written
};

// One thread's means of making entry data: its Deflate encoder (buffers kept
// between entries), the stored path's block and the password.
class EntryDataProducer {
 public:
  EntryDataProducer(DeflateEncoder &encoder, std::string password = {});

  bool encrypting() const { return encryption_.active(); }

  // Makes the data of one entry: the encryption header (with a password),
  // then the stored or deflated bytes of what `read` delivers. `flags` are the
  // entry's general purpose flags so far. Whatever the sink throws passes
  // through; the producer is then ready for the next entry.
  EntryDataResult produce(const EntryDataPlan &plan, uint16_t flags, const EntryInputRead &read,
                          EntryDataSink &sink);

 private:
  void write_entry_data(const uint8_t *data, std::size_t size, EntryDataSink &sink);

  EntryEncryption encryption_;
  DeflateEncoder &encoder_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> cipher_;
};

}  // namespace torvik32

// The Deflate encoder of the compression library, as the entry pipeline sees it:
// one entry's input is pulled through a reader, the raw Deflate stream (or, when
// Deflate would not shrink it, the entry's plain bytes) is pushed through a writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace torvik32 {

// Pulls the entry's next input bytes into `buffer`, which has room for `length`
// bytes (1..65,534). Returns the count placed (1..length), 0 at end of input, or
// -1 on a read error, which the encoder treats as end of input (the entry then
// holds what was read). This is the role of `read_entry_input`: it also feeds the
// CRC and sends the progress messages. The encoder asks for 32,768 bytes first,
// then for the free space of its window. The output depends only on the input
// bytes as long as every request is filled completely until the end of input (as
// a file or memory read does).
using DeflateReader = std::function<int32_t(uint8_t *buffer, uint32_t length)>;

// Pushes output bytes to the archive writer (archive stream or memory output),
// about one kilobyte per call; stored data goes out in larger pieces. The bytes
// stay the encoder's and must not be changed: part of them is its window, which
// later matches refer to, so encryption works on a copy. A failed write is the
// writer's to report; it may throw to end the run, and the encoder stays sound.
using DeflateWriter = std::function<void(const uint8_t *bytes, std::size_t length)>;

// The entry record fields that the encoder sets.
struct DeflateEntryFields {
  // In/out: the level's bit is ORed in when the entry starts (4 for level 1, 2 for
  // level 3) and stays when the entry ends up stored.
  uint16_t general_purpose_flags = 0;
  // Out: 8 (deflated), or 0 when the whole entry went out as plain bytes.
  uint16_t method = 8;
  // Out: bit 0 is the text (1) / binary (0) decision taken at the first block; an
  // empty entry counts as text.
  uint16_t internal_attributes = 2;
};

// Outcome of one entry.
struct DeflateEntryResult {
  uint64_t compressed_size = 0;  // bytes pushed through the writer
  uint64_t input_size = 0;       // bytes pulled through the reader
};

// One compression run's encoder: the match finder's window and hash tables and
// the block coder's buffers are allocated at the first deflated entry and kept
// until `release` or destruction (about 490 KiB in all). One entry at a time.
class DeflateEncoder {
 public:
  DeflateEncoder();
  ~DeflateEncoder();
  DeflateEncoder(const DeflateEncoder &) = delete;
  DeflateEncoder &operator=(const DeflateEncoder &) = delete;

  // Compresses one entry at `level` (1 fast/greedy, 2 normal, 3 maximum; other
  // values are taken as the nearest of these). `output_is_seekable` says whether
  // the entry's local header can be rewritten afterwards (memory input, or an
  // archive stream that can seek): only then may a single-block entry that does
  // not shrink go out as plain bytes with method 0. Throws std::bad_alloc when the
  // buffers cannot be had (error 4) and passes on whatever the reader or writer
  // throws; the next entry starts cleanly either way.
  DeflateEntryResult compress(int level, bool output_is_seekable, const DeflateReader &read,
                              const DeflateWriter &write, DeflateEntryFields &fields);

  // Frees the buffers (`release_match_finder`, `release_block_coder`); the next
  // entry allocates them again.
  void release();

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

}  // namespace torvik32

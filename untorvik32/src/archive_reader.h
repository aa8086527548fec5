// The decompression library's view of one archive: the end record found by a
// backward search, the archive comment, central and local records, names and
// extra fields, and the byte reads and skips the run and the decoders use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/zip_format.h"
#include "methods/decoder_streams.h"
#include "platform/file_stream.h"

namespace untorvik32 {

// Names longer than this are cut; the rest of the stored name is skipped.
inline constexpr std::size_t name_length_limit = 1023;
// At most this much of the archive comment is read and reported.
inline constexpr std::size_t comment_length_limit = 1024;

// The end of the central directory: the classic end record's fields, or
// those of the ZIP64 end record that takes over from it (`zip64`).
struct EndRecord {
  uint32_t this_disk = 0;
  uint32_t central_disk = 0;
  uint64_t entries_this_disk = 0;
  uint64_t total_entries = 0;
  uint64_t central_size = 0;
  uint64_t central_offset = 0;
  uint16_t comment_length = 0;
  bool zip64 = false;
};

struct CentralRecord {
  uint8_t version_made_by = 0;  // ZIP format version of the maker
  uint8_t host = 0;
  uint8_t version_needed = 0;
  uint8_t version_needed_high = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t date_time = 0;  // DOS date in the high half
  uint32_t crc32 = 0;
  // Sizes, offset and disk as the record holds them, until
  // take_zip64_central puts the ZIP64 block's values in the saturated ones.
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
  uint16_t comment_length = 0;
  uint32_t disk_number_start = 0;
  uint16_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  uint64_t local_header_offset = 0;
  // The record's extra field holds a ZIP64 block.
  bool zip64 = false;
};

struct LocalRecord {
  uint8_t version_needed = 0;
  uint8_t version_needed_high = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t date_time = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
  // The record's extra field holds a ZIP64 block.
  bool zip64 = false;
};

// Result of check_local_signature.
enum class LocalSignature { present = 0, mismatch = 1, short_read = -1 };

// Whose name or extra field is read: a short central one is error 51, a
// short local one warning 13 with the entry name.
enum class FieldOwner { central, local };

// What moving to the central directory found.
enum class CentralDirectory { ready, empty, failed };

// Where the archive comes from and how its comment is shown.
struct ReaderSettings {
  std::string archive_path;              // library form; the first field of every report
  const uint8_t *memory = nullptr;       // memory image used instead of the file, or none
  uint32_t memory_size = 0;
  bool display_comment = false;          // show the comment in a message box
  void *parent_window = nullptr;         // owner of that box and of the disk prompt
  // With a callback installed disks are asked for by DiskChange messages,
  // otherwise by a message box.
  const common::CallbackSlots *slots = nullptr;
};

// Replaces data bytes of an encrypted entry in place; attached while an
// encrypted entry is read (none: the data is read as stored).
class DataDecryptor {
 public:
  virtual ~DataDecryptor() = default;
  virtual void decrypt(uint8_t *bytes, std::size_t count) = 0;
};

// Reads one archive (or memory image) for one run. Errors and warnings go
// through `sender`; fatal ones unwind as common::FatalError. The reader owns
// the open archive file and closes it when destroyed.
class ArchiveReader final : public DecoderInput {
 public:
  ArchiveReader(common::MessageSender &sender, ReaderSettings settings);

  // Opens the archive for binary reading; error 10 and false when it cannot
  // (silently false for a volume of a spanned set, which is asked for again).
  bool open_archive();
  void close_archive();

  // Finds and reads the end record, searching backwards from the end of the
  // file, and the ZIP64 end record its locator points at; errors 9, 10, 51,
  // 2, or 52 for a ZIP64 end record that is needed and missing or damaged,
  // and false on failure. Leaves the archive positioned at the archive comment.
  bool locate_end_record();

  // Searches the last `window` bytes of the open archive backwards, in chunks
  // of at most 16 KiB, for the 4-byte little-endian `signature`; within a
  // chunk the earliest occurrence wins. The offset, or nullopt.
  std::optional<int64_t> search_backwards(int64_t window, uint32_t signature);

  // Reads the archive comment of `length` bytes: the first 1,024 are kept,
  // sent as ArchiveComment and shown when asked; warning 100 when short.
  void read_comment(uint32_t length);

  // Moves to the start of the central directory with the offset-correction
  // rules; errors 51 or 3 when no central header is found.
  CentralDirectory move_to_central_directory();

  // True when the next 4 bytes are not a central header signature; with
  // `reporting`, a short read raises error 51 and a mismatch error 3.
  bool central_signature_missing(bool reporting);
  // Checks the local header signature; warning 13 (empty detail) on failure.
  LocalSignature check_local_signature();
  // True when the next 4 bytes are the end record signature.
  bool end_signature_present();

  // The 42 bytes after a central signature (from a memory image: its 14-byte
  // header, every other field 0); error 51 and false on a short read.
  bool read_central_record();
  // The 26 bytes after a local signature; error 51 and false on a short read.
  // The remaining input count becomes the compressed size. With bit 3 set the
  // CRC-32 and compressed size come from `central_crc32`/`central_compressed`.
  bool read_local_record(uint32_t central_crc32, uint64_t central_compressed);
  // Once the central record's extra field is read: the ZIP64 block's values
  // in place of the saturated 32-bit (for the disk, 16-bit) fields, in the
  // format's order. False, the record unchanged, when a saturated field has
  // no value in the block (no block, or one shorter than its fields demand).
  bool take_zip64_central();
  // Once the local record's extra field is read: its saturated sizes from
  // its ZIP64 block, or from the central record's `central_uncompressed` and
  // `central_compressed` when the block lacks them; the entry's data count
  // follows the compressed size.
  void take_zip64_local(uint64_t central_uncompressed, uint64_t central_compressed);
  // Makes the memory image's header the local record as well.
  void take_local_from_central();

  // A stored name: at most 1,023 characters kept ("/" becomes "\"), the rest
  // skipped; false on a short read (reported as `owner` says).
  bool read_name(uint32_t length, FieldOwner owner = FieldOwner::central);
  // An extra field into extra(); error 51 and false on a short read.
  bool read_extra(uint32_t length, FieldOwner owner = FieldOwner::central);
  // Moves forward `length` bytes; error 2 (empty detail) past the end.
  void skip_bytes(uint64_t length);

  // Positions the archive at `offset` (no correction applied).
  bool seek(int64_t offset);
  // The offset of the next byte to be read.
  int64_t position() const;
  // Reads up to `size` bytes of the archive or memory image; the count read.
  std::size_t read_bytes(void *buffer, std::size_t size);

  // The next entry-data byte, or -1 when the entry's count has run out or the
  // archive cannot be read. Decrypted when a decryptor is attached.
  int read_data_byte();

  // DecoderInput: bulk entry data within the remaining count. Bytes handed
  // out in bulk count as read once the taker has used them: what it says of
  // them before a hand-out (note_unused) or at the end (give_back); a taker
  // that never says has them counted when they are handed out.
  std::span<const uint8_t> refill() override;
  void note_unused(std::size_t count) override;
  void give_back(std::size_t count) override;

  void set_decryptor(DataDecryptor *decryptor) { decryptor_ = decryptor; }

  const EndRecord &end_record() const { return end_; }
  const CentralRecord &central() const { return central_; }
  const LocalRecord &local() const { return local_; }
  const std::string &name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::vector<uint8_t> &extra() const { return extra_; }
  const std::string &comment() const { return comment_; }
  int64_t offset_correction() const { return offset_correction_; }
  void set_offset_correction(int64_t correction) { offset_correction_ = correction; }
  int64_t remaining_input() const { return remaining_; }
  // Entry-data bytes taken by the decoders in this run so far.
  uint64_t bytes_read() const { return uses_reported_ ? bytes_read_ : bytes_read_ + uncounted_; }
  bool from_memory() const { return settings_.memory != nullptr; }
  bool multi_volume() const { return multi_volume_; }
  uint32_t current_volume() const { return current_volume_; }
  uint32_t last_volume() const { return last_volume_; }

  // Closes the archive and asks for volume `disk` (0-based) until the
  // archive opens again; it becomes the current volume. Error 255 when the
  // user cancels.
  void move_to_volume(uint32_t disk);

 private:
  // Asks for disk `number` (from 1; 0 for the last disk) until a volume with
  // its number in the label is in the drive; error 255 when cancelled.
  void ask_for_disk(unsigned number);
  // The next volume of a spanned set at its start; false when there is none.
  bool next_volume();
  void take_end_record(const EndRecord &e, int64_t position);
  // After the classic end record at `position` is taken: the ZIP64 end record
  // when a locator stands right before it. False (error 52 reported) when the
  // classic record leaves a field to a ZIP64 end record that is not there.
  bool take_zip64_end_record(int64_t position);
  bool fill_buffer();
  void report_short_field(FieldOwner owner);
  int64_t archive_size();
  bool read_exact(void *buffer, std::size_t size) { return read_bytes(buffer, size) == size; }
  // A new entry's data starts: what the last one's taker held unused when it
  // stopped was never taken, unless it never said what it used.
  void start_entry_data(int64_t compressed_size);

  common::MessageSender &sender_;
  ReaderSettings settings_;
  platform::File file_;
  int64_t file_size_ = 0;
  // Buffered archive bytes: buffer_[buffer_pos_, buffer_end_) lie at file
  // offsets buffer_offset_ + buffer_pos_ onwards.
  std::vector<uint8_t> buffer_;
  std::size_t buffer_pos_ = 0, buffer_end_ = 0;
  int64_t buffer_offset_ = 0;
  uint32_t memory_position_ = 0;

  EndRecord end_;
  CentralRecord central_;
  LocalRecord local_;
  std::string name_;
  std::vector<uint8_t> extra_;
  std::string comment_;
  int64_t offset_correction_ = 0;
  bool multi_volume_ = false;
  uint32_t current_volume_ = 0, last_volume_ = 0;
  int64_t remaining_ = 0;
  uint64_t bytes_read_ = 0;
  // Bytes of this entry handed out by refill() and not yet counted as used,
  // and whether the taker says what it used.
  uint64_t uncounted_ = 0;
  bool uses_reported_ = false;
  DataDecryptor *decryptor_ = nullptr;
  std::vector<uint8_t> decrypted_;
};

}  // namespace untorvik32

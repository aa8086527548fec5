// Reading one archive for a decompression run: the backward end record search,
// the comment, central and local records, names, extras, and the buffered
// byte reads that the entry data flows through.
#include "archive_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/extra_fields.h"
#include "common/le_record.h"
#include "common/zip64_records.h"
#include "decompression_codes.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/ui_provider.h"
#include "platform/volumes.h"

namespace untorvik32 {
namespace {

constexpr std::size_t stream_buffer_size = 8192;
constexpr int64_t search_chunk_limit = 16384;
// A first volume of a spanned set keeps its end record in the last volume;
// only the tail of the file is searched for one.
constexpr int64_t spanned_search_window = 70000;
// The fixed part of a central or local header after its signature.
constexpr std::size_t central_record_size = common::central_header_size - common::signature_size;
constexpr std::size_t local_record_size = common::local_header_size - common::signature_size;
// The platform reads at most this much of a volume label.
constexpr std::size_t volume_label_length = 13;


// A 64-bit size or offset of the records as a file offset; values past what
// a file offset holds lie past any file, and stay there.
int64_t as_file_offset(uint64_t value) {
  return static_cast<int64_t>(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max()));
}

// Earliest occurrence of `sig` in `data` by Boyer-Moore-Horspool.
std::optional<std::size_t> find_forward(const uint8_t *data, std::size_t size, const uint8_t (&sig)[4]) {
  constexpr std::size_t m = 4;
  if (size < m) return std::nullopt;
  std::array<std::size_t, 256> shift;
  shift.fill(m);
  for (std::size_t i = 0; i + 1 < m; ++i) shift[sig[i]] = m - i - 1;
  std::size_t at = 0;
  while (at + m <= size) {
    std::size_t k = m;
    while (k > 0 && data[at + k - 1] == sig[k - 1]) --k;
    if (k == 0) return at;
    at += shift[data[at + m - 1]];
  }
  return std::nullopt;
}

// The root of the drive that holds the archive. A path without a drive
// letter (host form, or relative) is taken to the drive whose folder holds
// the file, so that a removable drive is recognised however it was named.
std::string drive_root(const std::string &archive) {
  std::string path = archive;
  bool lettered = path.size() >= 2 && path[1] == ':';
  if (auto host = lettered ? std::nullopt : platform::to_host_path(archive)) {
    if (auto library = platform::to_library_path(*host)) path = *library;
  }
  char letter = path.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return std::string{letter, ':', '\\'};
}

}  // namespace

ArchiveReader::ArchiveReader(common::MessageSender &sender, ReaderSettings settings)
    : sender_(sender), settings_(std::move(settings)), buffer_(stream_buffer_size) {}

bool ArchiveReader::open_archive() {
  close_archive();
  if (!platform::succeeded(file_.open(settings_.archive_path, platform::OpenMode::read))) {
    // A volume of a spanned set that is not in the drive is asked for again.
    if (!multi_volume_) sender_.error(error_cannot_open, settings_.archive_path);
    return false;
  }
  file_size_ = file_.size();
  if (file_size_ < 0) file_size_ = 0;
  return true;
}

void ArchiveReader::close_archive() {
  file_.close();
  buffer_pos_ = buffer_end_ = 0;
  buffer_offset_ = 0;
}

void ArchiveReader::ask_for_disk(unsigned number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", number);
  const std::string root = drive_root(settings_.archive_path);
  for (;;) {
    if (settings_.slots && settings_.slots->has_callback()) {
      sender_.begin(common::DiskChange);
      sender_.buffer().append("%s|%u|", settings_.archive_path.c_str(), number);
      sender_.send(common::DiskChange);
    } else {
      char text[120];
      if (number == 0)
        std::snprintf(text, sizeof text,
                      "Please insert the LAST disk of this multi-disk archive, then click OK to continue");
      else
        std::snprintf(text, sizeof text, "Please insert disk #%u, then click OK to continue", number);
      if (platform::ui().message_box(settings_.parent_window, text, "Disk change", platform::box_ok_cancel) !=
          platform::answer_ok)
        sender_.error(common::error_aborted, "");
    }
    if (number == 0) return;
    // A fixed drive has no labels to tell its volumes apart: the user's OK
    // is taken as the answer.
    if (platform::drive_type(root) != platform::DriveType::removable) return;
    std::string label;
    platform::get_volume_label(root, label);
    if (label.substr(0, volume_label_length).find(digits) != std::string::npos) return;
  }
}

void ArchiveReader::move_to_volume(uint32_t disk) {
  close_archive();
  do {
    ask_for_disk(disk + 1u);
  } while (!open_archive());
  current_volume_ = disk;
}

bool ArchiveReader::next_volume() {
  if (!multi_volume_ || from_memory() || current_volume_ >= last_volume_) return false;
  move_to_volume(current_volume_ + 1);
  return true;
}

void ArchiveReader::take_end_record(const EndRecord &e, int64_t position) {
  end_ = e;
  multi_volume_ = e.this_disk != 0;
  current_volume_ = last_volume_ = e.this_disk;
  // ZIP64 values reach here only when the directory ends before `position`.
  offset_correction_ = multi_volume_ ? 0 : position - static_cast<int64_t>(e.central_offset + e.central_size);
}

bool ArchiveReader::take_zip64_end_record(int64_t position) {
  const bool needed = end_.total_entries == common::max_entries || end_.entries_this_disk == common::max_entries ||
                      end_.central_size == common::max_offset || end_.central_offset == common::max_offset ||
                      end_.this_disk == 0xFFFF || end_.central_disk == 0xFFFF;
  const int64_t locator_at = position - static_cast<int64_t>(common::zip64_end_locator_size);
  uint8_t raw[common::zip64_end_record_size];
  std::optional<common::Zip64Locator> locator;
  if (locator_at >= 0 && seek(locator_at) && read_exact(raw, common::zip64_end_locator_size))
    locator = common::parse_zip64_locator({raw, common::zip64_end_locator_size});
  // Without a locator the classic record stands: old writers saturate the
  // entry count without writing ZIP64 records, and the run counts the
  // directory's records itself.
  if (!locator) return true;
  // Where the locator says, or (a preamble moves every offset) right before
  // the locator, where writers put a ZIP64 end record without extensible part.
  const int64_t usual = locator_at - static_cast<int64_t>(common::zip64_end_record_size);
  std::optional<common::Zip64EndRecord> record;
  int64_t record_at = -1;
  for (int64_t at : {as_file_offset(locator->end_record_offset), usual}) {
    if (at < 0 || at > usual || !seek(at) || !read_exact(raw, common::zip64_end_record_size)) continue;
    record = common::parse_zip64_end_record({raw, common::zip64_end_record_size});
    if (record) {
      record_at = at;
      break;
    }
  }
  // The directory must end before the ZIP64 end record; sums that overflow
  // or lead past it are damage, not an archive to search.
  if (record && (record->central_size > static_cast<uint64_t>(record_at) ||
                 record->central_offset > static_cast<uint64_t>(record_at) - record->central_size))
    record.reset();
  if (!record) {
    // A damaged ZIP64 end record after a complete classic one is not needed.
    if (!needed) return true;
    sender_.error(error_zip64_end_record, settings_.archive_path);
    return false;
  }
  EndRecord e = end_;
  e.this_disk = record->this_disk;
  e.central_disk = record->central_disk;
  e.entries_this_disk = record->entries_this_disk;
  e.total_entries = record->total_entries;
  e.central_size = record->central_size;
  e.central_offset = record->central_offset;
  e.zip64 = true;
  take_end_record(e, record_at);
  return true;
}

int64_t ArchiveReader::archive_size() { return from_memory() ? settings_.memory_size : file_size_; }

int64_t ArchiveReader::position() const {
  if (from_memory()) return memory_position_;
  return buffer_offset_ + static_cast<int64_t>(buffer_pos_);
}

bool ArchiveReader::seek(int64_t offset) {
  if (offset < 0) return false;
  if (from_memory()) {
    memory_position_ = static_cast<uint32_t>(std::min<int64_t>(offset, settings_.memory_size));
    return true;
  }
  // Within the buffered bytes only the read index moves.
  if (offset >= buffer_offset_ && offset <= buffer_offset_ + static_cast<int64_t>(buffer_end_)) {
    buffer_pos_ = static_cast<std::size_t>(offset - buffer_offset_);
    return true;
  }
  if (!file_.is_open() || !platform::succeeded(file_.seek(offset))) return false;
  buffer_offset_ = offset;
  buffer_pos_ = buffer_end_ = 0;
  return true;
}

bool ArchiveReader::fill_buffer() {
  buffer_offset_ += static_cast<int64_t>(buffer_end_);
  buffer_pos_ = buffer_end_ = 0;
  if (!file_.is_open()) return false;
  buffer_end_ = file_.read(buffer_.data(), buffer_.size());
  // The end of a volume of a spanned set: the bytes go on at the start of the next.
  if (buffer_end_ == 0 && !file_.failed() && next_volume()) buffer_end_ = file_.read(buffer_.data(), buffer_.size());
  return buffer_end_ > 0;
}

std::size_t ArchiveReader::read_bytes(void *buffer, std::size_t size) {
  auto out = static_cast<uint8_t *>(buffer);
  if (from_memory()) {
    std::size_t n = std::min<std::size_t>(size, settings_.memory_size - memory_position_);
    if (n) std::memcpy(out, settings_.memory + memory_position_, n);
    memory_position_ += static_cast<uint32_t>(n);
    return n;
  }
  std::size_t done = 0;
  while (done < size) {
    if (buffer_pos_ == buffer_end_) {
      // Large requests bypass the stream buffer.
      if (size - done >= buffer_.size() && file_.is_open()) {
        buffer_offset_ += static_cast<int64_t>(buffer_end_);
        buffer_pos_ = buffer_end_ = 0;
        std::size_t n = file_.read(out + done, size - done);
        buffer_offset_ += static_cast<int64_t>(n);
        done += n;
        if (done == size) break;
      }
      if (!fill_buffer()) break;
    }
    std::size_t n = std::min(size - done, buffer_end_ - buffer_pos_);
    std::memcpy(out + done, buffer_.data() + buffer_pos_, n);
    buffer_pos_ += n;
    done += n;
  }
  return done;
}

std::optional<int64_t> ArchiveReader::search_backwards(int64_t window, uint32_t signature) {
  uint8_t sig[4];
  common::store_le32(sig, signature);
  const int64_t end_of_file = archive_size();
  const int64_t chunk = std::min({end_of_file, search_chunk_limit, window});
  const int64_t limit = std::max<int64_t>(0, end_of_file - window);
  if (chunk < 4) return std::nullopt;
  std::vector<uint8_t> data(static_cast<std::size_t>(chunk));
  int64_t chunk_end = end_of_file;
  while (true) {
    int64_t start = std::max<int64_t>(0, chunk_end - chunk);
    std::size_t length = static_cast<std::size_t>(chunk_end - start);
    if (!seek(start) || read_bytes(data.data(), length) != length) return std::nullopt;
    // Occurrences below the limit lie in the part already ruled out by the
    // caller; taking one would find the same candidate again for ever.
    std::size_t from = start < limit ? static_cast<std::size_t>(limit - start) : 0;
    if (from < length) {
      if (auto hit = find_forward(data.data() + from, length - from, sig)) {
        return start + static_cast<int64_t>(from + *hit);
      }
    }
    if (start <= limit) return std::nullopt;
    chunk_end = start + 4;  // consecutive chunks overlap by the signature's length
  }
}

bool ArchiveReader::locate_end_record() {
  bool first_volume_seen = false;
  while (true) {
    multi_volume_ = false;
    platform::FileStatus status;
    if (!platform::succeeded(platform::file_status(settings_.archive_path, status)) || status.is_directory) {
      if (first_volume_seen) {
        ask_for_disk(0);
        continue;
      }
      sender_.error(error_archive_missing, settings_.archive_path);
      return false;
    }
    if (!open_archive()) return false;
    if (!first_volume_seen) {
      uint8_t head[common::signature_size];
      if (seek(0) && read_exact(head, sizeof head) && common::load_le32(head) == common::spanning_signature)
        first_volume_seen = true;
    }
    int64_t window = first_volume_seen ? spanned_search_window : file_size_;
    std::optional<std::pair<int64_t, EndRecord>> candidate;
    while (auto found = search_backwards(window, common::end_record_signature)) {
      int64_t p = *found;
      uint8_t raw[common::end_record_size];
      if (!seek(p) || !read_exact(raw, common::end_record_size)) {
        sender_.error(error_short_read, settings_.archive_path);
        return false;
      }
      common::RecordReader r(raw + common::signature_size, common::end_record_size - common::signature_size);
      EndRecord e;
      e.this_disk = r.u16();
      e.central_disk = r.u16();
      e.entries_this_disk = r.u16();
      e.total_entries = r.u16();
      e.central_size = r.u32();
      e.central_offset = r.u32();
      e.comment_length = r.u16();
      take_end_record(e, p);
      if (p + static_cast<int64_t>(common::end_record_size) + e.comment_length == file_size_) {
        if (!take_zip64_end_record(p)) return false;
        return seek(p + static_cast<int64_t>(common::end_record_size));
      }
      candidate = std::make_pair(p, e);
      window = file_size_ - p - 1;
    }
    if (first_volume_seen) {
      close_archive();
      ask_for_disk(0);
      continue;
    }
    if (candidate) {
      // Junk after the comment: the last signature found stands.
      const auto &[p, e] = *candidate;
      take_end_record(e, p);
      if (!take_zip64_end_record(p)) return false;
      seek(p + static_cast<int64_t>(common::end_record_size));
      return true;
    }
    sender_.error(error_no_end_record, settings_.archive_path);
    return false;
  }
}

void ArchiveReader::read_comment(uint32_t length) {
  if (length == 0) return;
  std::size_t wanted = std::min<std::size_t>(length, comment_length_limit);
  std::string text(wanted, '\0');
  std::size_t got = read_bytes(text.data(), wanted);
  if (got < wanted) {
    sender_.warning(warning_short_comment, "");
    return;
  }
  if (length > wanted) skip_bytes(length - wanted);
  comment_ = text;
  auto &buffer = sender_.buffer();
  sender_.begin(common::ArchiveComment);
  buffer.append("%s|%u|", settings_.archive_path.c_str(), static_cast<unsigned>(got));
  buffer.append_bytes(text.data(), text.size());
  sender_.send(common::ArchiveComment);
  if (settings_.display_comment) {
    // The box shows the comment as a text: it ends at its first zero byte.
    platform::ui().message_box(settings_.parent_window, std::string(text.c_str()),
                               "Comment in " + settings_.archive_path, platform::box_ok);
  }
}

CentralDirectory ArchiveReader::move_to_central_directory() {
  if (end_.central_disk != end_.this_disk) move_to_volume(end_.central_disk);
  // take_zip64_end_record keeps offsets below the record, so this fits.
  int64_t offset = as_file_offset(end_.central_offset);
  if (offset_correction_ > 0 && offset == 0) {
    if (end_.central_size == 0) return CentralDirectory::empty;
    // The records were written at the start of a file that later got a preamble.
    offset = offset_correction_;
    end_.central_offset = static_cast<uint64_t>(offset);
    offset_correction_ = 0;
  }
  if (end_.central_size == 0) return CentralDirectory::empty;
  if (!seek(offset + offset_correction_) || central_signature_missing(false)) {
    offset_correction_ = 0;
    if (!seek(offset) || central_signature_missing(true)) return CentralDirectory::failed;
  }
  seek(offset + offset_correction_);
  return CentralDirectory::ready;
}

bool ArchiveReader::central_signature_missing(bool reporting) {
  uint8_t raw[common::signature_size];
  if (!read_exact(raw, sizeof raw)) {
    if (reporting) sender_.error(error_short_read, settings_.archive_path);
    return true;
  }
  if (common::load_le32(raw) != common::central_header_signature) {
    if (reporting) sender_.error(error_no_central_directory, settings_.archive_path);
    return true;
  }
  return false;
}

LocalSignature ArchiveReader::check_local_signature() {
  uint8_t raw[common::signature_size];
  if (!read_exact(raw, sizeof raw)) {
    sender_.warning(warning_local_header, "");
    return LocalSignature::short_read;
  }
  if (common::load_le32(raw) != common::local_header_signature) {
    sender_.warning(warning_local_header, "");
    return LocalSignature::mismatch;
  }
  return LocalSignature::present;
}

bool ArchiveReader::end_signature_present() {
  uint8_t raw[common::signature_size];
  return read_exact(raw, sizeof raw) && common::load_le32(raw) == common::end_record_signature;
}

bool ArchiveReader::read_central_record() {
  if (from_memory()) {
    uint8_t raw[common::memory_image_header_size];
    if (!read_exact(raw, sizeof raw)) {
      sender_.error(error_short_read, settings_.archive_path);
      return false;
    }
    central_ = CentralRecord{};
    central_.flags = raw[0];
    central_.method = raw[1];
    central_.crc32 = common::load_le32(raw + 2);
    central_.compressed_size = common::load_le32(raw + 6);
    central_.uncompressed_size = common::load_le32(raw + 10);
    return true;
  }
  uint8_t raw[central_record_size];
  if (!read_exact(raw, sizeof raw)) {
    sender_.error(error_short_read, settings_.archive_path);
    return false;
  }
  CentralRecord c;
  c.version_made_by = raw[0];
  c.host = raw[1];
  c.version_needed = raw[2];
  c.version_needed_high = raw[3];
  c.flags = common::load_le16(raw + 4);
  c.method = common::load_le16(raw + 6);
  c.date_time = common::load_le32(raw + 8);
  c.crc32 = common::load_le32(raw + 12);
  c.compressed_size = common::load_le32(raw + 16);
  c.uncompressed_size = common::load_le32(raw + 20);
  c.name_length = common::load_le16(raw + 24);
  c.extra_length = common::load_le16(raw + 26);
  c.comment_length = common::load_le16(raw + 28);
  c.disk_number_start = common::load_le16(raw + 30);
  c.internal_attributes = common::load_le16(raw + 32);
  c.external_attributes = common::load_le32(raw + 34);
  c.local_header_offset = common::load_le32(raw + 38);
  central_ = c;
  return true;
}

bool ArchiveReader::read_local_record(uint32_t central_crc32, uint64_t central_compressed) {
  uint8_t raw[local_record_size];
  if (!read_exact(raw, sizeof raw)) {
    sender_.error(error_short_read, settings_.archive_path);
    return false;
  }
  LocalRecord l;
  l.version_needed = raw[0];
  l.version_needed_high = raw[1];
  l.flags = common::load_le16(raw + 2);
  l.method = common::load_le16(raw + 4);
  l.date_time = common::load_le32(raw + 6);
  l.crc32 = common::load_le32(raw + 10);
  l.compressed_size = common::load_le32(raw + 14);
  l.uncompressed_size = common::load_le32(raw + 18);
  l.name_length = common::load_le16(raw + 22);
  l.extra_length = common::load_le16(raw + 24);
  // With a data descriptor the local header may hold zeros; the central
  // header has the final values.
  if (l.flags & common::flag_data_descriptor) {
    l.crc32 = central_crc32;
    l.compressed_size = central_compressed;
  }
  local_ = l;
  start_entry_data(as_file_offset(l.compressed_size));
  return true;
}

bool ArchiveReader::take_zip64_central() {
  CentralRecord &c = central_;
  const auto block = common::find_extra_block(extra_, common::extra_zip64);
  c.zip64 = block.has_value();
  // Record fields wider than 32 bits cannot hold all ones yet: only the raw
  // values read from the record can be saturated here.
  const common::Zip64Slots slots = common::saturated_slots(
      static_cast<uint32_t>(std::min<uint64_t>(c.compressed_size, common::max_offset)),
      static_cast<uint32_t>(std::min<uint64_t>(c.uncompressed_size, common::max_offset)),
      static_cast<uint32_t>(std::min<uint64_t>(c.local_header_offset, common::max_offset)),
      static_cast<uint16_t>(std::min<uint32_t>(c.disk_number_start, 0xFFFF)));
  if (!slots.any()) return true;
  if (!block) return false;
  const auto values = common::read_zip64_block(*block, slots);
  if (!values) return false;
  if (values->uncompressed_size) c.uncompressed_size = *values->uncompressed_size;
  if (values->compressed_size) c.compressed_size = *values->compressed_size;
  if (values->local_header_offset) c.local_header_offset = *values->local_header_offset;
  if (values->disk_start) c.disk_number_start = *values->disk_start;
  return true;
}

void ArchiveReader::take_zip64_local(uint64_t central_uncompressed, uint64_t central_compressed) {
  LocalRecord &l = local_;
  const auto block = common::find_extra_block(extra_, common::extra_zip64);
  l.zip64 = block.has_value();
  common::Zip64Slots slots;
  slots.uncompressed_size = l.uncompressed_size == common::max_offset;
  // With a data descriptor the compressed size is the central record's already.
  slots.compressed_size = !(l.flags & common::flag_data_descriptor) && l.compressed_size == common::max_offset;
  if (!slots.any()) return;
  std::optional<common::Zip64Values> values;
  if (block) values = common::read_zip64_block(*block, slots);
  if (slots.uncompressed_size)
    l.uncompressed_size = values && values->uncompressed_size ? *values->uncompressed_size : central_uncompressed;
  if (slots.compressed_size) {
    l.compressed_size = values && values->compressed_size ? *values->compressed_size : central_compressed;
    remaining_ = as_file_offset(l.compressed_size);
  }
}

void ArchiveReader::take_local_from_central() {
  LocalRecord l;
  l.version_needed = central_.version_needed;
  l.version_needed_high = central_.version_needed_high;
  l.flags = central_.flags;
  l.method = central_.method;
  l.date_time = central_.date_time;
  l.crc32 = central_.crc32;
  l.compressed_size = central_.compressed_size;
  l.uncompressed_size = central_.uncompressed_size;
  local_ = l;
  start_entry_data(as_file_offset(l.compressed_size));
}

void ArchiveReader::report_short_field(FieldOwner owner) {
  // A local header's name or extra that cannot be read spoils only its entry.
  if (owner == FieldOwner::local)
    sender_.warning(warning_local_header, name_);
  else
    sender_.error(error_short_read, settings_.archive_path);
}

bool ArchiveReader::read_name(uint32_t length, FieldOwner owner) {
  std::size_t kept = std::min<std::size_t>(length, name_length_limit);
  std::string text(kept, '\0');
  if (kept && !read_exact(text.data(), kept)) {
    report_short_field(owner);
    return false;
  }
  if (length > kept) skip_bytes(length - kept);
  // Names are texts: a zero byte ends one.
  text.resize(std::strlen(text.c_str()));
  std::replace(text.begin(), text.end(), '/', '\\');
  name_ = std::move(text);
  return true;
}

bool ArchiveReader::read_extra(uint32_t length, FieldOwner owner) {
  extra_.assign(length, 0);
  if (length == 0) return true;
  if (!read_exact(extra_.data(), length)) {
    extra_.clear();
    report_short_field(owner);
    return false;
  }
  return true;
}

void ArchiveReader::skip_bytes(uint64_t length) {
  if (length == 0) return;
  int64_t target = position() + static_cast<int64_t>(length);
  while (target > archive_size()) {
    if (!multi_volume_ || from_memory() || current_volume_ >= last_volume_) {
      sender_.error(error_no_end_record, "");
      return;
    }
    // The skip goes on at the start of the next volume.
    target -= archive_size();
    move_to_volume(current_volume_ + 1);
  }
  seek(target);
}

int ArchiveReader::read_data_byte() {
  if (remaining_-- <= 0) return -1;
  uint8_t byte;
  if (read_bytes(&byte, 1) != 1) return -1;
  ++bytes_read_;
  if (decryptor_) decryptor_->decrypt(&byte, 1);
  return byte;
}

void ArchiveReader::start_entry_data(int64_t compressed_size) {
  if (!uses_reported_) bytes_read_ += uncounted_;
  uncounted_ = 0;
  uses_reported_ = false;
  remaining_ = compressed_size;
}

std::span<const uint8_t> ArchiveReader::refill() {
  if (remaining_ <= 0) return {};
  std::size_t want = static_cast<std::size_t>(std::min<int64_t>(remaining_, stream_buffer_size));
  const uint8_t *data = nullptr;
  std::size_t got = 0;
  if (from_memory()) {
    got = std::min<std::size_t>(want, settings_.memory_size - memory_position_);
    data = settings_.memory + memory_position_;
    memory_position_ += static_cast<uint32_t>(got);
  } else {
    if (buffer_pos_ == buffer_end_ && !fill_buffer()) return {};
    got = std::min(want, buffer_end_ - buffer_pos_);
    data = buffer_.data() + buffer_pos_;
    buffer_pos_ += got;
  }
  remaining_ -= static_cast<int64_t>(got);
  uncounted_ += got;
  if (decryptor_ && got) {
    // Decrypted into a copy: the stream buffer keeps the bytes as stored.
    decrypted_.assign(data, data + got);
    decryptor_->decrypt(decrypted_.data(), got);
    data = decrypted_.data();
  }
  return {data, got};
}

void ArchiveReader::note_unused(std::size_t count) {
  const uint64_t unused = std::min<uint64_t>(count, uncounted_);
  bytes_read_ += uncounted_ - unused;
  uncounted_ = unused;
  uses_reported_ = true;
}

void ArchiveReader::give_back(std::size_t count) {
  remaining_ += static_cast<int64_t>(count);
  const uint64_t unused = std::min<uint64_t>(count, uncounted_);
  bytes_read_ += uncounted_ - unused;
  uncounted_ = 0;
  uses_reported_ = true;
  // Put the read position back too, so a later read continues after the
  // bytes the decoder used (the entry's data descriptor, say).
  seek(position() - static_cast<int64_t>(count));
}

}  // namespace untorvik32

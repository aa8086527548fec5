// Writing a spanned archive: entries copied from the temporary archive onto
// the volumes in 16 KiB blocks within each volume's size, whole central
// records and end record, disk changes with labels, and image directories.
#include "disk_spanning.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <limits>

#include "common/le_record.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/ui_provider.h"
#include "platform/volumes.h"
#include "run_blocks.h"
#include "run_errors.h"
#include "zip_record_writer.h"

namespace torvik32 {
namespace {

// Disk numbers of the records are 16-bit fields.
constexpr uint16_t max_disk = 0xFFFF;

std::string three_digits(unsigned number) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", number);
  return text;
}

bool same_time(const platform::FileStatus &a, const platform::FileStatus &b) {
  return a.modification_time == b.modification_time && a.modification_nanoseconds == b.modification_nanoseconds;
}

}  // namespace

std::string volume_label_text(bool compatible_labels, unsigned number) {
  return (compatible_labels ? "PKBACK# " : "TVBACK# ") + three_digits(number);
}

std::string image_volume_path(const std::string &archive, unsigned number) {
  // Built from the archive's own folder every time, so a folder of the
  // archive path that happens to read "\001\" is never taken for the image's.
  return std::string(platform::directory_part(archive)) + three_digits(number) + "\\" +
         std::string(platform::file_name_part(archive));
}

SpannedVolumes::SpannedVolumes(SpanSettings settings, common::MessageSender &sender,
                               const common::CallbackSlots &slots, uint16_t &current_disk)
    : settings_(std::move(settings)), sender_(sender), slots_(slots), disk_(current_disk), block_(block_size) {
  disk_ = 0;
}

uint32_t SpannedVolumes::limit() const {
  return disk_ == 0 ? settings_.first_volume_size : settings_.other_volume_size;
}

uint64_t SpannedVolumes::room() const {
  uint32_t size = limit();
  if (size == 0) return std::numeric_limits<uint64_t>::max();
  return size > bytes_ ? size - bytes_ : 0;
}

std::string SpannedVolumes::volume_path() const {
  return settings_.create_images ? image_volume_path(settings_.archive, disk_ + 1u) : settings_.archive;
}

void SpannedVolumes::open_volume() {
  std::string path = volume_path();
  std::string directory(platform::directory_part(path));
  if (!directory.empty()) platform::create_directories(directory);
  if (!platform::succeeded(volume_.open(path, platform::OpenMode::create_read_write)))
    end_run(sender_, error_cannot_create, settings_.archive);
  bytes_ = 0;
}

void SpannedVolumes::open_first_volume() {
  // The signature belongs on the first volume; a first volume too small for
  // it cannot hold a spanned archive at all.
  unsigned char signature[common::signature_size];
  common::store_le32(signature, common::spanning_signature);
  if (settings_.first_volume_size != 0 && settings_.first_volume_size < sizeof signature)
    end_run(sender_, error_illegal_combination, settings_.archive);
  disk_ = 0;
  open_volume();
  if (write_volume(signature, sizeof signature) != sizeof signature)
    end_run(sender_, error_disk_full, settings_.archive);
}

std::size_t SpannedVolumes::write_volume(const void *data, std::size_t size) {
  bool written = platform::succeeded(volume_.write(data, size));
  // On a real disk every block is pushed out at once, so that a full disk is
  // noticed at the block that did not fit.
  if (written && !settings_.create_images) written = platform::succeeded(volume_.flush());
  if (written) {
    bytes_ += size;
    return size;
  }
  // Images are files on a disk that is not changed: a full disk there is an
  // error, not a reason to begin the next image.
  if (settings_.create_images) end_run(sender_, error_disk_full, volume_path());
  // What reached the disk is a prefix of the bytes written; the volume is
  // reopened to learn how much, since the failed stream's state is unknown.
  volume_.close();
  if (!platform::succeeded(volume_.open(settings_.archive, platform::OpenMode::read_write)))
    end_run(sender_, error_disk_full, settings_.archive);
  int64_t actual = volume_.size();
  if (actual < 0) end_run(sender_, error_disk_full, settings_.archive);
  uint64_t landed = static_cast<uint64_t>(actual) > bytes_ ? static_cast<uint64_t>(actual) - bytes_ : 0;
  landed = std::min<uint64_t>(landed, size);
  cut_volume(bytes_ + landed);
  return static_cast<std::size_t>(landed);
}

void SpannedVolumes::cut_volume(uint64_t size) {
  if (!platform::succeeded(volume_.truncate(static_cast<int64_t>(size))) ||
      !platform::succeeded(volume_.seek(static_cast<int64_t>(size))))
    end_run(sender_, error_disk_full, settings_.archive);
  bytes_ = size;
}

void SpannedVolumes::next_volume() {
  if (disk_ == max_disk) end_run(sender_, error_too_many_files, settings_.archive);
  if (settings_.create_images) {
    if (!platform::succeeded(volume_.close())) end_run(sender_, error_disk_full, volume_path());
    ++disk_;
    open_volume();
    return;
  }
  disk_change();
}

void SpannedVolumes::write_label() {
  std::string root{static_cast<char>(std::toupper(static_cast<unsigned char>(settings_.archive[0]))), ':', '\\'};
  platform::set_volume_label(root, "");
  platform::set_volume_label(root, volume_label_text(settings_.compatible_labels, disk_ + 1u));
}

void SpannedVolumes::disk_change() {
  if (!platform::succeeded(volume_.close())) end_run(sender_, error_disk_full, settings_.archive);
  platform::FileStatus finished;
  bool have_finished = platform::succeeded(platform::file_status(settings_.archive, finished));
  write_label();
  const unsigned number = disk_ + 1u;
  for (;;) {
    if (slots_.has_callback()) {
      sender_.begin(common::DiskChange);
      sender_.buffer().append("%s|%u|", settings_.archive.c_str(), number);
      sender_.send(common::DiskChange);
    } else {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Please remove the current diskette and label it as disk #%u. Insert a new diskette and press OK",
                    number);
      if (platform::ui().message_box(slots_.parent_window, text, "Disk change", platform::box_ok_cancel) !=
          platform::answer_ok)
        sender_.error(error_aborted, "");
    }
    // The disk just finished still in the drive: ask again.
    platform::FileStatus now;
    if (have_finished && platform::succeeded(platform::file_status(settings_.archive, now)) && !now.is_directory &&
        same_time(now, finished))
      continue;
    break;
  }
  ++disk_;
  open_volume();
}

void SpannedVolumes::copy_entry_to_volume(platform::File &temporary, uint64_t length, ArchiveEntry &entry) {
  int64_t position = -1;
  copy_to_volumes(length, entry, [&](uint64_t at, std::size_t n) -> const unsigned char * {
    if (position != static_cast<int64_t>(at) && !platform::succeeded(temporary.seek(static_cast<int64_t>(at))))
      end_run(sender_, error_bad_archive, "");
    if (temporary.read(block_.data(), n) != n) end_run(sender_, error_bad_archive, "");
    position = static_cast<int64_t>(at + n);
    return block_.data();
  });
}

void SpannedVolumes::copy_entry_to_volume(std::span<const unsigned char> bytes, ArchiveEntry &entry) {
  copy_to_volumes(bytes.size(), entry, [&](uint64_t at, std::size_t) { return bytes.data() + at; });
}

void SpannedVolumes::copy_to_volumes(uint64_t length, ArchiveEntry &entry,
                                     const std::function<const unsigned char *(uint64_t, std::size_t)> &bytes_at) {
  const uint64_t header_length = common::local_header_size + entry.internal_name.size() + entry.local_extra.size();
  const uint64_t start = bytes_;
  const bool held_data = start > 0;
  if (start > common::max_offset) end_run(sender_, error_too_many_files, settings_.archive);
  entry.disk_number_start = disk_;
  entry.local_header_offset = static_cast<uint32_t>(start);

  uint64_t copied = 0;
  bool first_volume = true;
  for (;;) {
    while (copied < length) {
      uint64_t free = room();
      if (free == 0) break;
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>({block_size, length - copied, free}));
      std::size_t landed = write_volume(bytes_at(copied, n), n);
      copied += landed;
      if (landed < n) break;
    }
    if (copied == length) return;
    // A local header split at the end of a volume that held other entries
    // moves whole to the next volume.
    bool move = first_volume && copied < header_length && held_data;
    if (move) {
      cut_volume(start);
      copied = 0;
    }
    next_volume();
    if (move) {
      entry.disk_number_start = disk_;
      entry.local_header_offset = 0;
    }
    first_volume = false;
  }
}

void SpannedVolumes::write_record(const std::vector<unsigned char> &record, uint16_t &disk, uint64_t &offset) {
  for (;;) {
    if (record.size() > room()) {
      // A record larger than an empty volume would be asked for on every
      // following volume without end.
      if (bytes_ == 0) end_run(sender_, error_disk_full, settings_.archive);
      next_volume();
      continue;
    }
    uint64_t at = bytes_;
    if (write_volume(record.data(), record.size()) == record.size()) {
      disk = disk_;
      offset = at;
      return;
    }
    cut_volume(at);
    next_volume();
  }
}

void SpannedVolumes::write_central_directory(const std::vector<ArchiveEntry> &entries,
                                             const std::vector<unsigned char> &comment) {
  bool any = false;
  uint16_t central_disk = 0;
  uint64_t central_offset = 0, central_size = 0;
  for (const auto &entry : entries) {
    uint16_t disk = 0;
    uint64_t offset = 0;
    auto record = central_header_bytes(entry);
    write_record(record, disk, offset);
    if (!any) {
      central_disk = disk;
      central_offset = offset;
      any = true;
    }
    central_size += record.size();
  }
  auto count = static_cast<uint16_t>(entries.size());
  // The end record names the disk it lands on, so it is built for the volume
  // that will take it; an empty directory starts where the end record does.
  const std::size_t end_length = common::end_record_size + comment.size();
  for (;;) {
    if (end_length > room()) {
      if (bytes_ == 0) end_run(sender_, error_disk_full, settings_.archive);
      next_volume();
      continue;
    }
    if (!any) {
      central_disk = disk_;
      central_offset = bytes_;
    }
    if (central_offset > common::max_offset || central_size > common::max_offset ||
        bytes_ + end_length > common::max_offset)
      end_run(sender_, error_too_many_files, settings_.archive);
    auto record = end_record_bytes(disk_, central_disk, count, static_cast<uint32_t>(central_size),
                                   static_cast<uint32_t>(central_offset), comment);
    uint64_t at = bytes_;
    if (write_volume(record.data(), record.size()) == record.size()) return;
    cut_volume(at);
    next_volume();
  }
}

void SpannedVolumes::finish() {
  if (disk_ == 0) {
    // The whole archive is on one volume: it is an ordinary archive now.
    if (!platform::succeeded(volume_.seek(2)) || !platform::succeeded(volume_.write("tV", 2)))
      end_run(sender_, error_disk_full, settings_.archive);
  }
  if (!platform::succeeded(volume_.close())) end_run(sender_, error_bad_archive, "");
  if (!settings_.create_images) write_label();
}

}  // namespace torvik32

// Disk spanning: writing a new archive across volumes, either real removable
// disks (labelled, changed at the user's prompt) or image directories of
// given sizes (001\name.zip, 002\name.zip, ... next to the archive name).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "archive_entry.h"
#include "common/messages.h"
#include "platform/file_stream.h"

namespace torvik32 {

struct SpanSettings {
  std::string archive;  // library path beginning with its drive letter
  bool create_images = false;
  uint32_t first_volume_size = 0;  // 0 = no limit
  uint32_t other_volume_size = 0;
  bool compatible_labels = false;  // "PKBACK# %03i" instead of "TVBACK# %03i"
};

// The label text of disk `number` (counted from 1).
std::string volume_label_text(bool compatible_labels, unsigned number);

// The image volume of disk `number` (counted from 1): the archive's folder,
// the number in three digits as a folder, then the archive's file name.
std::string image_volume_path(const std::string &archive, unsigned number);

// The volumes of one spanned run. Errors end the run through `sender`:
// 1 when a volume cannot be created, 2 when the temporary archive cannot be
// read or a volume cannot be closed, 14 when a record fits no volume or an
// image cannot be written, 17 past the format's 32-bit offsets, 255 when the
// user cancels a disk prompt. What was written stays on the volumes.
class SpannedVolumes {
 public:
  SpannedVolumes(SpanSettings settings, common::MessageSender &sender, const common::CallbackSlots &slots,
                 uint16_t &current_disk);

  // Creates the first volume and writes the spanning signature on it.
  void open_first_volume();

  // Moves the entry that the temporary archive holds (its first `length`
  // bytes, beginning with the local header) onto the volumes, and gives the
  // entry the disk and offset where its local header landed.
  void copy_entry_to_volume(platform::File &temporary, uint64_t length, ArchiveEntry &entry);
  // The same for an entry still held in memory whole.
  void copy_entry_to_volume(std::span<const unsigned char> bytes, ArchiveEntry &entry);

  // Writes the central directory and the end record; no record is split
  // between volumes.
  void write_central_directory(const std::vector<ArchiveEntry> &entries,
                               const std::vector<unsigned char> &comment);

  // Ends the set: "tV" over the signature when everything stayed on the first
  // volume, closes the last volume and labels its disk.
  void finish();

  uint16_t current_disk() const { return disk_; }

 private:
  // The byte limit of the current volume, 0 for none.
  uint32_t limit() const;
  uint64_t room() const;
  std::string volume_path() const;
  void open_volume();
  // Writes to the current volume; the count that landed, less than `size`
  // when a real disk is full (the volume then ends after those bytes).
  std::size_t write_volume(const void *data, std::size_t size);
  void cut_volume(uint64_t size);
  void next_volume();
  // The copy behind both copy_entry_to_volume: `bytes_at` gives `n` bytes of
  // the entry from offset `at` on.
  void copy_to_volumes(uint64_t length, ArchiveEntry &entry,
                       const std::function<const unsigned char *(uint64_t at, std::size_t n)> &bytes_at);
  void disk_change();
  void write_label();
  // Places one record whole on a volume; the disk and offset where it landed.
  void write_record(const std::vector<unsigned char> &record, uint16_t &disk, uint64_t &offset);

  SpanSettings settings_;
  common::MessageSender &sender_;
  const common::CallbackSlots &slots_;
  uint16_t &disk_;
  platform::File volume_;
  uint64_t bytes_ = 0;  // bytes on the current volume
  std::vector<unsigned char> block_;
};

}  // namespace torvik32

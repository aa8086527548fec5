// The entry pipeline: compresses one file into one archive entry (method
// choice, provisional and final local header or data descriptor, CRC-32,
// sizes, progress messages) and copies unchanged entries from the old archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_entry.h"
#include "archive_output.h"
#include "common/messages.h"
#include "deflate_encoder.h"
#include "entry_data.h"
#include "entry_workers.h"
#include "platform/file_stream.h"

namespace torvik32 {

// Counters of the run that the progress messages show.
struct RunProgress {
  uint32_t files_to_process = 0;
  uint32_t files_done = 0;  // advanced by the run after every processed file
  uint64_t total_bytes = 0;
  uint64_t bytes_read = 0;
};

struct PipelineSettings {
  std::string archive_name;  // first field of the progress messages
  int level = 2;
  // Extensions stored without compression ("|ZIP|ARC|"); none at level 3.
  std::optional<std::string> store_list;
  uint16_t save_attributes = 1;
  uint16_t current_disk = 0;
};

// Where entry data comes from and how it is protected, when not from files
// and in the clear.
struct EntryDataOptions {
  // Password for traditional encryption of every entry written; empty: none.
  std::string password;
  // The caller's buffer that entries are read from instead of files (the
  // found item "-"), or none.
  const void *memory_input = nullptr;
  uint32_t memory_input_size = 0;
};

// True when the text after the last "." of `path` is an item of `list`.
bool store_suffix_match(const std::string &path, const std::string &list);

class EntryPipeline {
 public:
  EntryPipeline(const PipelineSettings &settings, ArchiveOutput &output, common::MessageSender &sender,
                RunProgress &progress, DeflateEncoder &encoder, const EntryDataOptions &data = {});

  // Compresses the file at entry.external_name under entry.internal_name; the
  // caller has set the entry's DOS date-time, file size and attributes. Returns
  // 0 when the entry was written, 2 when the file could not be opened (warning
  // 2 sent, nothing written). Every other failure ends the run. With
  // `recorded`, the entry's data is what a worker made of the same file
  // (job_for), and the entry is written and reported as if made here.
  int16_t compress_entry(ArchiveEntry &entry, const RecordedEntryData *recorded = nullptr);

  // What compress_entry would make of `entry`'s file, for a worker to make
  // ahead; `entry` as compress_entry will receive it.
  EntryJob job_for(const ArchiveEntry &entry) const;

  // Copies the entry's local header, data and data descriptor byte for byte
  // from `old_archive` and moves its local header offset to the output's.
  void copy_entry(ArchiveEntry &entry, platform::File &old_archive);

 private:
  class LiveSink;

  EntryDataPlan plan_for(const ArchiveEntry &entry) const;
  // The input of `read_entry_input`: the open file or the memory input; -1
  // on a read error.
  int64_t read_input(uint8_t *buffer, uint32_t length);
  // Sends EntryProgress before a read, with `input_count` bytes of the entry
  // taken so far (the run's bytes read are already counted up to them).
  void send_entry_progress(const ArchiveEntry &entry, uint64_t input_count);
  // Writes a worker's record of the entry's data in its place.
  void replay(const ArchiveEntry &entry, const RecordedEntryData &recorded, uint64_t bytes_read_before);
  void write_output(const void *data, std::size_t size);
  [[noreturn]] void fail_write();
  void send_entry_done(const ArchiveEntry &entry);

  PipelineSettings settings_;
  EntryDataOptions data_;
  ArchiveOutput &output_;
  common::MessageSender &sender_;
  RunProgress &progress_;
  EntryDataProducer producer_;
  std::vector<unsigned char> buffer_;
  uint32_t memory_position_ = 0;

  // Per entry.
  platform::File input_;
};

}  // namespace torvik32

// The data of one decompression run: options as read from the state record,
// the message sender, the archive reader, the selected-entry table, counters,
// the decoding window and the open output. Owned by the run; released at its end.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive_reader.h"
#include "common/messages.h"
#include "decompression_codes.h"
#include "entry_decryption.h"
#include "methods/inflate.h"
#include "platform/file_stream.h"
#include "untorvik_state.h"

namespace untorvik32 {


// One entry chosen by the first extraction pass.
struct SelectedEntry {
  uint64_t local_header_offset = 0;
  uint32_t disk_number_start = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;  // from the central record, which a data descriptor leaves exact
  uint32_t crc32 = 0;
  uint8_t attributes = 0;  // low byte of the external attributes, archive bit set
  bool encrypted = false;
  bool data_descriptor = false;
  bool text = false;
  bool volume_label = false;
  // Its version needed is met only if ZIP64 is why it was raised, and its
  // central record did not show that: its local record must.
  bool zip64_to_show = false;
};

// An output file open during one entry. Destroying it without keep() closes
// and deletes the file, so every early end of a run removes partial output.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  platform::Status open(const std::string &path, platform::OpenMode mode = platform::OpenMode::write) {
    discard();
    path_ = path;
    return file_.open(path, mode);
  }
  // Writes into `temp_path`, a new file beside the existing file at `path`:
  // keep() puts it in place of that file with one rename, so the existing file
  // is only ever replaced by a complete new one; discard() leaves it as it was.
  platform::Status open_replacing(const std::string &path, const std::string &temp_path);
  bool is_open() const { return file_.is_open(); }
  bool replacing() const { return !temp_path_.empty(); }
  platform::File &file() { return file_; }
  const std::string &path() const { return path_; }
  // The file being written: the temporary one while replacing.
  const std::string &written_path() const { return replacing() ? temp_path_ : path_; }
  // Closes the file and leaves it in place (renamed over the existing file
  // when replacing); the status of the close and the rename. A failed
  // replacement deletes the temporary file and leaves the existing one.
  platform::Status keep();
  // Closes and deletes the file being written, if one is open.
  void discard();
  // A printer is closed but never deleted.
  void set_printer(bool printer) { printer_ = printer; }

 private:
  platform::File file_;
  std::string path_;
  std::string temp_path_;
  bool printer_ = false;
};

bool is_fatal_decompression_error(int16_t code);

struct RunContext {
  explicit RunContext(UntorvikState &state);

  UntorvikState &state;
  std::string archive_path;
  // The archive's host file, found before any entry is written; an output
  // path that resolves to it is refused.
  std::string archive_host_path;
  common::MessageSender sender;
  ArchiveReader reader;

  // Options that the run itself may change ("to all" answers).
  uint16_t overwrite_mode = TORVIK_OVERWRITE_ASK;

  std::vector<SelectedEntry> table;
  uint64_t current_index = 0;
  uint32_t processed = 0;
  uint64_t total_compressed = 0;

  // Per entry: the stored name (warnings name it) and the output path.
  std::string entry_name;
  std::string output_path;
  // Whether a file was found at the output path before the entry was written.
  bool output_existed = true;
  // Folders made by this run (no final "\"), so no folder is made twice;
  // those that did not exist before; and the output paths written. A file in
  // a folder that this run made exists only when this run wrote it, which
  // spares a look-up of every new file. Names below the destination are exact,
  // so these keys keep their letter case.
  std::unordered_set<std::string> folders_made;
  std::unordered_set<std::string> fresh_folders;
  std::unordered_set<std::string> paths_written;

  // The keys of the encrypted entry being read.
  EntryDecryption decryption;

  // Decoding window: the stored method fills its first 32 KiB, Inflate all of it.
  std::vector<uint8_t> window;
  FixedTableCache fixed_tables;

  OutputFile output;
  // The printer is started afresh by the run's first entry; later entries follow it.
  bool printer_started = false;
  // Bytes placed in the caller's memory target, and whether it overflowed.
  uint32_t memory_used = 0;
  bool memory_over = false;

  bool testing() const { return state.test; }
  bool to_memory() const { return state.memory_target != nullptr; }
  bool to_printer() const { return !state.printer.empty(); }
  bool to_files() const { return !testing() && !to_memory() && !to_printer(); }
};

}  // namespace untorvik32

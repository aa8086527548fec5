// Extraction output: output paths confined to the destination folder, the
// replace decision, and the per-entry pipeline from decoder to file, printer
// or memory with CRC check, restored time and attributes, and messages.
#include "extraction_output.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/crc32.h"
#include "common/dos_date_time.h"
#include "size_ratios.h"
#include "methods/method_decoders.h"
#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "platform/temp_files.h"
#include "platform/ui_provider.h"
#include "untorvik32.h"

namespace untorvik32 {
namespace {

constexpr std::size_t output_path_limit = 1023;

// Prefix of the temporary file that takes a replaced file's new data until
// the entry is complete; one left by a killed run is recognisable by it.
constexpr std::string_view replacement_prefix = "~ut";

// Thrown by the sink when an entry's data runs past its declared size: the
// decoder is left at once, so a lying header cannot fill the disk.
struct DeclaredSizePassed {};

bool is_kept_character(unsigned char c) {
  if (c & 0x80) return true;
  return std::isalnum(c) || std::ispunct(c) || c == ' ';
}

// True when the part of the output path taken from the stored name would
// lead outside the destination: ".." components, a root or drive prefix.
bool leaves_folder(std::string_view name_part) {
  if (name_part.empty()) return false;
  if (name_part.front() == '\\') return true;
  if (name_part.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= name_part.size()) {
    std::size_t end = name_part.find('\\', start);
    if (end == std::string_view::npos) end = name_part.size();
    if (name_part.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Sends ExtractProgress/TestProgress (or the finished kinds) for the current entry.
// Sizes, counts and indexes are 64-bit decimal fields.
void send_entry_message(RunContext &run, int kind, uint64_t handed_out, int percentage, uint64_t index) {
  const std::string &shown = run.to_files() ? run.output_path : run.entry_name;
  run.sender.begin(kind);
  run.sender.buffer().append("%s|%s|%llu|%llu|%d|%llu|%llu|%llu|%llu|", run.archive_path.c_str(), shown.c_str(),
                             static_cast<unsigned long long>(run.reader.local().uncompressed_size),
                             static_cast<unsigned long long>(handed_out), percentage,
                             static_cast<unsigned long long>(run.table.size()),
                             static_cast<unsigned long long>(index),
                             static_cast<unsigned long long>(run.total_compressed),
                             static_cast<unsigned long long>(run.reader.bytes_read()));
  run.sender.send(kind);
}

void report_progress(RunContext &run, uint64_t handed_out) {
  send_entry_message(run, run.testing() ? common::TestProgress : common::ExtractProgress, handed_out,
                     size_percent_of(handed_out, run.reader.local().uncompressed_size),
                     run.current_index);
}

// The destination of one entry's bytes, with the running CRC-32 and the count
// of bytes decoded, which may not pass the entry's declared size.
class EntrySink final : public DecoderOutput {
 public:
  EntrySink(RunContext &run, uint64_t declared_size) : run_(run), declared_size_(declared_size) {}

  void hand_out(std::span<const uint8_t> bytes, uint64_t total) override {
    const uint64_t room = declared_size_ - handed_out_;
    if (bytes.size() > room) {
      // Only what the header declares is written; the rest is not the entry.
      handed_out_ = declared_size_;
      passed_ = true;
      write_output(bytes.first(static_cast<std::size_t>(room)));
      throw DeclaredSizePassed{};
    }
    handed_out_ += bytes.size();
    write_output(bytes);
    report_progress(run_, total);
  }

  void write_output(std::span<const uint8_t> bytes) {
    crc_ = common::crc32(crc_, bytes.data(), bytes.size());
    if (run_.testing() || bytes.empty()) return;
    if (run_.to_memory()) {
      write_memory(bytes);
      return;
    }
    if (!platform::succeeded(run_.output.file().write(bytes.data(), bytes.size())))
      run_.sender.error(error_write_failed, run_.to_printer() ? run_.state.printer : run_.output_path);
  }

  uint32_t crc() const { return crc_; }
  // True when exactly the declared number of bytes came out.
  bool size_matches() const { return !passed_ && handed_out_ == declared_size_; }

 private:
  void write_memory(std::span<const uint8_t> bytes) {
    auto target = static_cast<uint8_t *>(run_.state.memory_target);
    const uint32_t capacity = run_.state.memory_target_capacity;
    if (run_.memory_over) return;
    if (bytes.size() <= capacity - run_.memory_used) {
      std::memcpy(target + run_.memory_used, bytes.data(), bytes.size());
      run_.memory_used += static_cast<uint32_t>(bytes.size());
      if (run_.memory_used < capacity) target[run_.memory_used] = 0;
      return;
    }
    if (run_.memory_used < capacity) target[run_.memory_used] = 0;
    run_.memory_used = capacity;
    run_.memory_over = true;
    // The result alone would look like success; the caller must learn that
    // the output was cut.
    run_.sender.error(error_write_failed, "-");
  }

  RunContext &run_;
  const uint64_t declared_size_;
  uint64_t handed_out_ = 0;
  bool passed_ = false;
  uint32_t crc_ = 0;
};

// True when `path` names the archive being read: writing it would destroy the
// data still to be read (the original platform refuses it as a sharing
// violation), so such a destination counts as one that cannot be opened.
bool is_the_archive(const RunContext &run, const std::string &path) {
  if (run.reader.from_memory() || run.archive_host_path.empty()) return false;
  auto output = platform::to_host_path(path);
  return output && *output == run.archive_host_path;
}

// Opens the output file of an entry. An existing file is not touched: the new
// data goes to a temporary file beside it, renamed over it once complete.
platform::Status open_output_file(RunContext &run) {
  if (!run.output_existed) return run.output.open(run.output_path);
  if (platform::is_directory(run.output_path)) return platform::Status::is_directory;
  std::string temp;
  std::string_view folder = platform::directory_part(run.output_path);
  platform::Status made = platform::make_temp_file_name(folder, replacement_prefix, temp);
  if (!platform::succeeded(made)) return made;
  return run.output.open_replacing(run.output_path, temp);
}

bool open_destination(RunContext &run) {
  if (run.to_printer()) {
    run.output.set_printer(true);
    if (is_the_archive(run, run.state.printer)) {
      run.sender.warning(warning_cannot_create, run.state.printer);
      return false;
    }
    auto mode = run.printer_started ? platform::OpenMode::append : platform::OpenMode::write;
    if (!platform::succeeded(run.output.open(run.state.printer, mode))) {
      run.sender.warning(warning_cannot_create, run.state.printer);
      return false;
    }
    run.printer_started = true;
    return true;
  }
  if (run.output_existed && is_the_archive(run, run.output_path)) {
    run.sender.warning(warning_cannot_create, run.output_path);
    return false;
  }
  std::string_view folder = platform::directory_part(run.output_path);
  if (!folder.empty()) create_folder_path(run, folder);
  if (!platform::succeeded(open_output_file(run))) {
    run.sender.warning(warning_cannot_create, run.output_path);
    return false;
  }
  run.paths_written.insert(run.output_path);
  return true;
}

// Puts a complete replacement in place of the existing file: it takes that
// file's modes, and a read-only file is made writable first, as it would be
// to be written over.
platform::Status replace_existing(RunContext &run) {
  platform::copy_permissions(run.output_path, run.output.written_path());
  uint32_t attributes = 0;
  if (platform::succeeded(platform::get_attributes(run.output_path, attributes)) &&
      (attributes & platform::attribute_read_only) && !(attributes & platform::attribute_directory))
    platform::set_attributes(run.output_path, attributes & ~uint32_t{platform::attribute_read_only});
  return run.output.keep();
}

// Closes the output file. `damaged`: the entry did not decode to exactly its
// data; a file it was to replace stays as it was.
void finish_file(RunContext &run, const SelectedEntry &entry, bool damaged) {
  if (run.output.replacing() && damaged) {
    run.output.discard();
    return;
  }
  const bool replacing = run.output.replacing();
  if (!platform::succeeded(replacing ? replace_existing(run) : run.output.keep())) {
    // Buffered data that never reached the disk: the file is incomplete. A
    // replacement that failed has already been removed, the old file kept.
    if (!replacing) platform::delete_file(run.output_path);
    run.sender.error(error_write_failed, run.output_path);
  }
  platform::set_dos_date_time(run.output_path, run.reader.local().date_time);
  uint32_t attributes = entry.attributes;
  const uint16_t mask = run.state.restore_attributes;
  if (mask == 0) {
    attributes = 0;
  } else {
    constexpr uint32_t restorable = platform::attribute_read_only | platform::attribute_hidden |
                                    platform::attribute_system | platform::attribute_archive;
    attributes &= ~(restorable & ~uint32_t{mask});
  }
  // A file made new by this entry already reads as archive only.
  if (run.output_existed || attributes != platform::attribute_archive)
    platform::set_attributes(run.output_path, attributes);
}

}  // namespace

std::string replace_invalid_characters(std::string_view path) {
  std::string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    switch (c) {
      case '"': case '*': case '/': case '<': case '>': case '?': case '|':
        out[i] = '_';
        break;
      case ':':
        if (i + 1 >= out.size() || out[i + 1] != '\\') out[i] = '_';
        break;
      default:
        if (!is_kept_character(c)) out[i] = '_';
    }
  }
  return out;
}

int16_t prepare_output_path(std::string_view folder, std::string_view stored_name, bool restore_structure,
                            std::string &path) {
  std::string_view name = stored_name;
  if (!restore_structure) {
    std::size_t cut = name.rfind('\\');
    if (cut != std::string_view::npos) name = name.substr(cut + 1);
  }
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  path = replace_invalid_characters(std::string(folder) + std::string(name));
  if (name.empty()) return output_path_folder;
  if (path.size() > output_path_limit) return output_path_invalid;
  // Without "..", drive or root prefixes the name part can only name
  // something inside the folder.
  if (leaves_folder(std::string_view(path).substr(folder.size()))) return output_path_invalid;
  if (path.back() == '\\') return output_path_folder;
  return output_path_ready;
}

void create_folder_path(RunContext &run, std::string_view path) {
  std::string folder(path);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return;
  if (!run.folders_made.insert(folder).second) return;
  bool existed = platform::is_directory(folder);
  platform::create_directories(folder);
  if (!existed && platform::is_directory(folder)) run.fresh_folders.insert(folder);
}

int16_t ask_overwrite(RunContext &run, uint64_t existing_size, uint32_t existing_date_time, uint64_t new_size,
                      uint32_t new_date_time) {
  const std::string existing_text = common::prompt_date_text(existing_date_time);
  const std::string new_text = common::prompt_date_text(new_date_time);
  if (run.state.slots.has_callback()) {
    run.sender.begin(common::OverwritePrompt);
    run.sender.buffer().append("%s|%s|%llu|%s|%s|%llu|%s|", run.archive_path.c_str(), run.output_path.c_str(),
                               static_cast<unsigned long long>(existing_size), existing_text.c_str(),
                               run.output_path.c_str(), static_cast<unsigned long long>(new_size),
                               new_text.c_str());
    return run.sender.send(common::OverwritePrompt);
  }
  common::MessageBuffer text;
  text.append("A file with this name already exists. Do you wish to overwrite it?");
  text.append("\n\nExisting file: %s\n%llu bytes  %s", run.output_path.c_str(),
              static_cast<unsigned long long>(existing_size), existing_text.c_str());
  text.append("\n\nNew file: %s\n%llu bytes  %s", run.output_path.c_str(),
              static_cast<unsigned long long>(new_size), new_text.c_str());
  intptr_t answer = platform::ui().dialog_box(nullptr, platform::dialog_overwrite, run.state.slots.parent_window,
                                              &UnzipDlgBoxProc, reinterpret_cast<intptr_t>(text.c_str()));
  if (answer < TORVIK_ANSWER_REPLACE || answer > TORVIK_ANSWER_KEEP_ALL) return TORVIK_ANSWER_KEEP;  // no dialog
  return static_cast<int16_t>(answer);
}

bool should_write(RunContext &run, uint32_t entry_date_time, uint64_t entry_size) {
  std::string_view folder = platform::directory_part(run.output_path);
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  if (run.fresh_folders.count(std::string(folder)) && !run.paths_written.count(run.output_path)) {
    run.output_existed = false;
    return true;
  }
  platform::FileStatus status;
  run.output_existed = platform::succeeded(platform::file_status(run.output_path, status));
  if (!run.output_existed) return true;
  if (run.state.freshen || run.state.update) return entry_date_time > status.dos_date_time;
  if (run.overwrite_mode == TORVIK_OVERWRITE_ALWAYS) return true;
  if (run.overwrite_mode == TORVIK_OVERWRITE_NEVER) return false;
  int16_t answer = ask_overwrite(run, static_cast<uint64_t>(status.size), status.dos_date_time, entry_size,
                                 entry_date_time);
  switch (answer) {
    case TORVIK_ANSWER_REPLACE:
      return true;
    case TORVIK_ANSWER_REPLACE_ALL:
      run.overwrite_mode = TORVIK_OVERWRITE_ALWAYS;
      return true;
    case TORVIK_ANSWER_KEEP_ALL:
      run.overwrite_mode = TORVIK_OVERWRITE_NEVER;
      return false;
    default:
      return false;
  }
}

void extract_entry(RunContext &run, const SelectedEntry &entry) {
  const LocalRecord &local = run.reader.local();
  // A data descriptor leaves the local size at 0; the central record has it.
  const uint64_t declared_size = entry.data_descriptor ? entry.uncompressed_size : local.uncompressed_size;
  // The memory target's capacity is 32-bit: an entry past 4 GiB cannot fit
  // it, and is refused before a byte is decoded.
  if (run.to_memory() && declared_size > common::max_offset) run.sender.error(error_write_failed, "-");
  EntrySink sink(run, declared_size);
  if (!run.testing() && !run.to_memory()) {
    if (!open_destination(run)) return;
  }
  report_progress(run, 0);
  int16_t result = 0;
  // An entry whose data was not used up is finished and checked but not
  // counted as processed.
  bool counted = true;
  const MethodDecoder *decoder = find_method_decoder(local.method);
  const auto compressed = static_cast<uint64_t>(std::max<int64_t>(run.reader.remaining_input(), 0));
  EntryDecoding decoding{run.reader, sink, run.window, run.fixed_tables, local.flags, declared_size, compressed};
  try {
    if (decoder == nullptr) {
      // The first pass leaves every other method out; nothing to decode.
      result = 2;
    } else {
      const DecodeResult decoded = decoder->decode(decoding);
      if (decoded.end != DecodeResult::End::decoded) run.sender.warning(decoded.warning, run.entry_name);
      if (decoded.end == DecodeResult::End::damaged) result = 2;
      if (decoded.end == DecodeResult::End::not_used_up) counted = false;
    }
  } catch (const DeclaredSizePassed &) {
    // Reported below with a short entry: the sizes do not match.
  }
  if (result == 0 && !sink.size_matches()) {
    // More or fewer bytes than declared: the entry's data or header is damaged.
    run.sender.warning(warning_invalid_entry, run.entry_name);
    result = 2;
  }
  if (result == 0 && counted) ++run.processed;
  const bool crc_matches = sink.crc() == local.crc32;
  if (run.output.is_open()) {
    if (run.to_printer()) {
      run.output.file().flush();
      run.output.keep();
    } else {
      finish_file(run, entry, result != 0 || !crc_matches);
    }
  }
  if (result != 0) return;
  if (!crc_matches) run.sender.warning(warning_bad_crc, run.to_files() ? run.output_path : run.entry_name);
  send_entry_message(run, run.testing() ? common::EntryTested : common::EntryExtracted, local.uncompressed_size,
                     100, run.current_index + 1);
}

}  // namespace untorvik32

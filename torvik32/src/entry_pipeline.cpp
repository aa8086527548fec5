// compress_entry and copy_entry: one entry at a time, strictly in the order
// open input, local header, encryption header, data, close input, final
// header or descriptor, attribute mask, EntryDone.
#include "entry_pipeline.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"
#include "common/ratio.h"
#include "run_blocks.h"
#include "run_errors.h"
#include "zip_record_writer.h"

namespace torvik32 {
namespace {

// Attribute bits that SaveAttributes decides about: read-only, hidden, system, archive.
constexpr uint32_t maskable_attributes =
    TORVIK_ATTRIBUTE_READ_ONLY | TORVIK_ATTRIBUTE_HIDDEN | TORVIK_ATTRIBUTE_SYSTEM | TORVIK_ATTRIBUTE_ARCHIVE;

// The general purpose flags an entry starts with.
uint16_t starting_flags(const ArchiveEntry &e, bool encrypting) {
  uint16_t flags = common::flag_data_descriptor;
  if (encrypting) flags |= common::flag_encrypted;
  if (needs_utf8_flag(e.internal_name)) flags |= common::flag_utf8_name;
  return flags;
}

}  // namespace

// The extension is the text after the last '.' anywhere in the path, even one in a folder name.
// Matching is exact and case-sensitive, and only text between two '|' counts, so anything before
// the first '|' never matches. For example, "a.ZIP" against "|ZIP|ARC|": bar is 0, "ZIP" is at 1,
// and list[4] is '|', so true. "a.ZI" fails because list[3] is 'P'.
bool store_suffix_match(const std::string &path, const std::string &list) {
  auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  auto bar = list.find('|');
  if (bar == std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (std::size_t at = bar; at != std::string::npos; at = list.find('|', at + 1)) {
    if (list.compare(at + 1, extension.size(), extension) == 0 && at + 1 + extension.size() < list.size() &&
        list[at + 1 + extension.size()] == '|')
      return true;
  }
  return false;
}

// The live side of entry data: progress messages and archive writes as the
// producer goes.
class EntryPipeline::LiveSink final : public EntryDataSink {
 public:
  // before_ is the run's bytes_read when this entry began. Each progress message sets the run
  // total to it plus the entry's own input count, so the total never counts an entry twice.
  LiveSink(EntryPipeline &pipeline, const ArchiveEntry &entry, uint64_t bytes_read_before)
      : pipeline_(pipeline), entry_(entry), before_(bytes_read_before) {}
  void before_read(uint64_t input_count) override {
    pipeline_.progress_.bytes_read = before_ + input_count;
    pipeline_.send_entry_progress(entry_, input_count);
  }
  void write(const uint8_t *bytes, std::size_t size) override { pipeline_.write_output(bytes, size); }

 private:
  EntryPipeline &pipeline_;
  const ArchiveEntry &entry_;
  const uint64_t before_;
};

// buffer_ is used only by copy_entry, which moves at most block_size bytes through it at a time.
// The producer keeps the password, so every entry made here is encrypted alike.
EntryPipeline::EntryPipeline(const PipelineSettings &settings, ArchiveOutput &output,
                             common::MessageSender &sender, RunProgress &progress, DeflateEncoder &encoder,
                             const EntryDataOptions &data)
    : settings_(settings), data_(data), output_(output), sender_(sender), progress_(progress),
      producer_(encoder, data.password), buffer_(block_size + 1) {}

// end_run does not return: fail_write is declared [[noreturn]], so callers continue only on
// success.
void EntryPipeline::fail_write() {
  // A memory output that is too small is named "-", as the archive is.
  end_run(sender_, error_disk_full, output_.to_memory() ? "-" : "");
}

void EntryPipeline::write_output(const void *data, std::size_t size) {
  if (!output_.write(data, size)) fail_write();
}

// Memory reads continue from memory_position_, so successive calls take consecutive parts of the
// buffer and return 0 once it is used up. A file read returns -1 only when nothing came back and
// the stream reports failure; a short read is passed on as is.
int64_t EntryPipeline::read_input(uint8_t *buffer, uint32_t length) {
  if (data_.memory_input) {
    std::size_t got = std::min<std::size_t>(length, data_.memory_input_size - memory_position_);
    if (got) std::memcpy(buffer, static_cast<const unsigned char *>(data_.memory_input) + memory_position_, got);
    memory_position_ += static_cast<uint32_t>(got);
    return static_cast<int64_t>(got);
  }
  std::size_t got = input_.read(buffer, length);
  if (got == 0 && input_.failed()) return -1;
  return static_cast<int64_t>(got);
}

void EntryPipeline::send_entry_progress(const ArchiveEntry &e, uint64_t input_count) {
  // Progress shows 32-bit counts as the message fields are 32 bits wide.
  sender_.begin(common::EntryProgress);
  sender_.buffer().append("%s|%s|%lu|%lu|%d|%i|%i|%li|%li|", settings_.archive_name.c_str(),
                          e.internal_name.c_str(), static_cast<unsigned long>(e.file_size),
                          static_cast<unsigned long>(input_count),
                          common::percent_of(static_cast<uint32_t>(input_count), e.file_size),
                          static_cast<int>(progress_.files_to_process), static_cast<int>(progress_.files_done),
                          static_cast<long>(progress_.total_bytes), static_cast<long>(progress_.bytes_read));
  sender_.send(common::EntryProgress);
}

// Steps are applied in recorded order. A write takes the next `value` bytes of recorded.bytes, and
// a read resends the progress message a live run would have sent. For example, {0 read, 4096
// write, 65536 read} sends progress at 0, writes bytes 0..4095, then sends progress at 65536.
void EntryPipeline::replay(const ArchiveEntry &e, const RecordedEntryData &recorded, uint64_t bytes_read_before) {
  std::size_t at = 0;
  for (const auto &step : recorded.steps) {
    if (step.write) {
      write_output(recorded.bytes.data() + at, static_cast<std::size_t>(step.value));
      at += static_cast<std::size_t>(step.value);
    } else {
      progress_.bytes_read = bytes_read_before + step.value;
      send_entry_progress(e, step.value);
    }
  }
}

// files_done is advanced by the run only after this entry, so the message counts this entry itself
// with +1.
void EntryPipeline::send_entry_done(const ArchiveEntry &e) {
  sender_.begin(common::EntryDone);
  sender_.buffer().append("%s|%s|%lu|%lu|%i|%i|%i|%li|%li|", settings_.archive_name.c_str(),
                          e.internal_name.c_str(), static_cast<unsigned long>(e.file_size),
                          static_cast<unsigned long>(e.compressed_size),
                          common::percent_of(e.compressed_size, e.uncompressed_size),
                          static_cast<int>(progress_.files_to_process), static_cast<int>(progress_.files_done + 1),
                          static_cast<long>(progress_.total_bytes), static_cast<long>(progress_.bytes_read));
  sender_.send(common::EntryDone);
}

// An entry is stored at level 0, for a directory, or when its extension is in the store list.
// Level 3 ignores the list. The check value an encrypted entry uses comes from the entry's DOS
// date-time for a file output and is fixed for a memory output.
EntryDataPlan EntryPipeline::plan_for(const ArchiveEntry &e) const {
  EntryDataPlan plan;
  plan.directory = e.is_directory();
  plan.stored = settings_.level == 0 || plan.directory ||
                (settings_.level != 3 && settings_.store_list &&
                 store_suffix_match(e.external_name, *settings_.store_list));
  plan.level = settings_.level;
  plan.output_seekable = output_.seekable();
  plan.check_value = output_.to_memory() ? memory_check_value : file_check_value(e.dos_date_time);
  return plan;
}

// A worker's record is replayed in place of live output only if it was made with the same plan,
// flags and path that compress_entry uses. Both therefore go through plan_for and starting_flags.
EntryJob EntryPipeline::job_for(const ArchiveEntry &e) const {
  EntryJob job;
  job.path = e.external_name;
  job.plan = plan_for(e);
  job.flags = starting_flags(e, producer_.encrypting());
  job.size = e.file_size;
  return job;
}

int16_t EntryPipeline::compress_entry(ArchiveEntry &e, const RecordedEntryData *recorded) {
  const EntryDataPlan plan = plan_for(e);
  const bool directory = plan.directory;
  const bool from_memory = data_.memory_input != nullptr;
  const bool encrypting = producer_.encrypting();
  // Closes any input still open from the previous entry before this one opens its own.
  input_.close();
  // With a record, the worker's open result decides whether the entry is written. Directories and
  // memory input open no file.
  if (recorded ? recorded->open_failed
               : !directory && !from_memory &&
                     !platform::succeeded(input_.open(e.external_name, platform::OpenMode::read))) {
    sender_.warning(warning_cannot_open, e.external_name);
    return 2;
  }

  e.version_made_by = common::version_made_by_dos_20;
  e.dos_host = true;
  e.method = plan.stored ? common::method_stored : common::method_deflated;
  e.version_needed = plan.stored ? common::version_needed_stored : common::version_needed_deflated;
  // The provisional header carries the check value for an encrypted entry and 0 otherwise; the
  // real CRC comes from the producer.
  e.crc32 = encrypting ? plan.check_value : 0;
  e.flags = starting_flags(e, encrypting);
  e.local_flags = e.flags;
  e.uncompressed_size = directory ? 0 : e.file_size;
  // Provisional sizes: a stored entry is expected to be its file size, a deflated one is unknown
  // (0), and encryption adds its 12-byte header. For example, a stored, encrypted entry of 1000
  // bytes becomes 1012.
  e.compressed_size = plan.stored ? e.uncompressed_size : 0;
  const uint32_t header_size = encrypting ? static_cast<uint32_t>(common::encryption_header_size) : 0;
  e.compressed_size += header_size;
  e.internal_attributes = 0;
  e.disk_number_start = settings_.current_disk;
  e.local_header_offset = static_cast<uint32_t>(output_.offset());
  // The full 64-bit offset is kept so the header can be rewritten even after the 32-bit field is
  // checked against max_offset.
  uint64_t header_offset = output_.offset();

  if (!write_local_header(e, output_)) fail_write();

  const uint64_t bytes_read_before = progress_.bytes_read;
  EntryDataResult r;
  if (recorded) {
    replay(e, *recorded, bytes_read_before);
    r = recorded->result;
  } else {
    LiveSink sink(*this, e, bytes_read_before);
    auto read = [this](uint8_t *buffer, uint32_t length) { return read_input(buffer, length); };
    r = producer_.produce(plan, e.flags, read, sink);
  }
  input_.close();
  // The run total is set from the producer's input count rather than the last progress step, so
  // input read after the last message is counted too.
  progress_.bytes_read = bytes_read_before + r.input_count;
  // Without the system's random bytes the header would be guessable; no
  // weaker source stands in.
  if (r.no_random_bytes) end_run(sender_, error_internal, "");
  e.flags = r.flags;
  e.method = r.method;
  e.internal_attributes = r.internal_attributes;
  // A read error, stored or deflated, must not pass as a short but sound entry.
  if (r.read_failed) end_run(sender_, error_bad_archive, "");
  uint64_t result_count = r.data_size + header_size;
  // The input size, the entry's data plus header, and the archive offset must all fit the 32-bit
  // fields before they are narrowed below.
  if (r.input_count > common::max_offset || result_count > common::max_offset ||
      output_.offset() > common::max_offset)
    end_run(sender_, error_too_many_files, e.external_name);

  e.compressed_size = static_cast<uint32_t>(result_count);
  e.crc32 = r.crc32;
  e.uncompressed_size = static_cast<uint32_t>(r.input_count);

  e.version_needed =
      e.method == common::method_deflated ? common::version_needed_deflated : common::version_needed_stored;
  // An encrypted entry keeps bit 3 and gets a data descriptor even so: the
  // bit tells readers that its check byte is the time, not the CRC.
  uint16_t rewritten_flags = encrypting ? e.flags : static_cast<uint16_t>(e.flags & ~common::flag_data_descriptor);
  ArchiveEntry final_header = e;
  final_header.local_flags = rewritten_flags;
  auto bytes = output_.to_memory() ? memory_image_header_bytes(final_header) : local_header_bytes(final_header);
  // If the rewrite succeeded, the final header stands and only an encrypted entry gets a
  // descriptor. If the output cannot seek, a descriptor follows the data and the entry's flags go
  // back to the provisional ones, which keep bit 3. write_failed does not fall into the next case
  // because fail_write does not return.
  switch (output_.rewrite(header_offset, bytes.data(), bytes.size())) {
    case ArchiveOutput::Rewrite::done:
      e.flags = rewritten_flags;
      e.local_flags = rewritten_flags;
      if (encrypting && !write_data_descriptor(e, output_)) fail_write();
      break;
    case ArchiveOutput::Rewrite::cannot_seek:
      if (!write_data_descriptor(e, output_)) fail_write();
      e.flags = e.local_flags;
      break;
    case ArchiveOutput::Rewrite::write_failed:
      fail_write();
    case ArchiveOutput::Rewrite::seek_back_failed:
      end_run(sender_, error_bad_archive, "");
  }
  // A data descriptor written just above can push the offset past the limit.
  if (output_.offset() > common::max_offset) end_run(sender_, error_too_many_files, e.external_name);

  e.local_extra.clear();
  // save_attributes acts as a mask over the four attribute bits only. Any of those bits absent
  // from it is removed from the external attributes, while attribute bits outside the four are
  // kept as the file had them.
  uint32_t cleared = maskable_attributes & ~static_cast<uint32_t>(settings_.save_attributes);
  e.external_attributes = e.file_attributes & ~cleared;

  send_entry_done(e);
  // Returns 0 only after EntryDone; every failure above has already ended the run.
  return 0;
}

void EntryPipeline::copy_entry(ArchiveEntry &e, platform::File &old_archive) {
  if (!platform::succeeded(old_archive.seek(e.local_header_offset))) end_run(sender_, error_bad_archive, "");
  // The copy length is the local header, name, local extra and compressed data, which already
  // includes any encryption header. A data descriptor is added when the local flags have bit 3.
  uint64_t count =
      common::local_header_size + e.internal_name.size() + e.local_extra.size() + uint64_t{e.compressed_size};
  if (e.local_flags & common::flag_data_descriptor) count += common::data_descriptor_size;
  // The output offset is checked before it is narrowed into the entry's 32-bit field.
  if (output_.offset() > common::max_offset) end_run(sender_, error_too_many_files, "");
  e.local_header_offset = static_cast<uint32_t>(output_.offset());
  while (count > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, block_size));
    // A short read from the old archive ends the run as a bad archive instead of writing a
    // truncated entry.
    if (old_archive.read(buffer_.data(), n) != n) end_run(sender_, error_bad_archive, "");
    write_output(buffer_.data(), n);
    count -= n;
  }
}

}  // namespace torvik32

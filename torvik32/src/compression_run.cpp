// Torvik end to end: builds the pattern lists, reads the existing archive,
// decides which entries are kept, replaced, deleted or listed and which files
// are added, writes the temporary archive and replaces the archive with it.
#include "compression_run.h"

#include <algorithm>
#include <memory>
#include <new>

#include "after_run_file_actions.h"
#include "archive_output.h"
#include "archive_replacement.h"
#include "disk_spanning.h"
#include "entry_listing.h"
#include "entry_pipeline.h"
#include "existing_archive_reader.h"
#include "file_selection.h"
#include "include_lists.h"
#include "name_matching.h"
#include "overwrite_prompt.h"
#include "platform/attributes.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "platform/temp_files.h"
#include "platform/ui_provider.h"
#include "platform/volumes.h"
#include "run_blocks.h"
#include "run_errors.h"
#include "self_extractor.h"
#include "torvik32.h"
#include "worker_scheduling.h"
#include "zip_record_writer.h"

namespace torvik32 {
namespace {

constexpr const char *default_store_list = "|ARC|ARJ|LZH|Z|ZIP|ZOO|";
constexpr uint16_t overwrite_ask = TORVIK_OVERWRITE_ASK, overwrite_always = TORVIK_OVERWRITE_ALWAYS,
                   overwrite_never = TORVIK_OVERWRITE_NEVER;

// Temporary directories this long do not fit the platform's path buffers.
constexpr std::size_t max_temp_directory = 260;

class CompressionRun {
 public:
  CompressionRun(TorvikState &state, const std::string &archive_name)
      : s_(state),
        archive_(archive_name),
        sender_(common::MessageSender::Config{common::DispatchRule::compression, common::compression_library,
                                              &state.slots, &state.abort, &archive_, &state.last_error,
                                              &state.last_warning, &is_fatal_error}),
        schedule_(worker_threads(state), encoder_, state.password) {}

  ~CompressionRun() { common_end(); }

  // Entries processed; to memory output, the bytes written (the capacity
  // given when the run failed).
  int32_t result() const {
    return s_.memory_output ? static_cast<int32_t>(s_.memory_output_size) : processed_;
  }

  void prepare_lists();
  void update_archive();

 private:
  bool new_comment() const { return !s_.comment.empty(); }
  void select_entries_for_delete_or_view();
  void select_files();
  void select_memory_input();
  void open_archives();
  void write_entries();
  void move_entry_to_volumes(ArchiveEntry &entry);
  void write_central_directory();
  void finish_archive();
  void replace_or_keep(ArchiveEntry &entry, EntryPipeline &pipeline, std::vector<ArchiveEntry> &out,
                       std::size_t job);
  PipelineSettings pipeline_settings() const {
    return PipelineSettings{archive_, s_.compression_level, store_list_, s_.save_attributes, s_.current_disk};
  }
  EntryDataOptions data_options() const {
    return EntryDataOptions{s_.password, s_.memory_input, s_.memory_input_size};
  }
  void common_end();
  std::vector<unsigned char> archive_comment() const;

  TorvikState &s_;
  std::string archive_;
  common::MessageSender sender_;

  std::vector<IncludePattern> includes_;
  std::vector<ExcludePair> excludes_;
  std::vector<unsigned char> work_buffer_;

  ExistingArchive existing_;
  std::vector<ArchiveEntry> entries_;
  std::vector<FoundItem> found_;
  RunProgress progress_;
  int32_t processed_ = 0;
  uint16_t overwrite_ = overwrite_ask;
  std::optional<std::string> store_list_;

  platform::File old_archive_;
  platform::File temp_file_;
  std::string temp_name_;
  ArchiveOutput output_;
  DeflateEncoder encoder_;
  // The volumes of a spanned run; the temporary archive then holds one entry at a time.
  std::optional<SpannedVolumes> volumes_;
  WorkerSchedule schedule_;

  uint32_t recorded_attributes_ = 0;
  uint32_t recorded_date_time_ = 0;
  bool had_date_time_ = false;
  bool was_executable_ = false;
  bool stub_written_ = false;
  bool succeeded_ = false;
  bool ended_ = false;
};

void CompressionRun::prepare_lists() {
  if (s_.span && !s_.memory_output) {
    if (s_.delete_entries || s_.freshen || s_.update || s_.view)
      end_run(sender_, error_illegal_combination, archive_);
    if (archive_.size() < 2 || archive_[1] != ':') end_run(sender_, error_not_removable, archive_);
    std::string root{static_cast<char>(std::toupper(static_cast<unsigned char>(archive_[0]))), ':', '/'};
    if (platform::drive_type(root) != platform::DriveType::removable && !s_.span_create_images)
      end_run(sender_, error_not_removable, archive_);
    if (s_.span_create_images && (s_.span_first_volume_size == 0 || s_.span_other_volume_size == 0))
      end_run(sender_, error_illegal_combination, archive_);
  } else {
    // Memory output is never spanned.
    s_.span = s_.span_create_images = false;
    s_.span_first_volume_size = s_.span_other_volume_size = 0;
  }

  if (s_.build_sfx && !sfx_settings_fit(s_)) end_run(sender_, error_illegal_combination, archive_);

  store_list_ = s_.store.value_or(default_store_list);

  IncludeListBuilder includes(s_.recurse);
  includes.add_patterns(s_.include);
  if (!s_.include_list_file.empty()) {
    std::vector<std::string> lines;
    if (read_list_file(s_.include_list_file, lines)) {
      for (const auto &line : lines) includes.add_piece(line);
    }
  }
  if (s_.selection_option) includes.add_all_when_empty();
  includes_ = std::move(includes.patterns());

  for (const auto &piece : split_patterns(s_.exclude)) excludes_.push_back(make_exclude_pair(piece));
  if (!s_.exclude_list_file.empty()) {
    std::vector<std::string> lines;
    if (read_list_file(s_.exclude_list_file, lines)) {
      for (const auto &line : lines) excludes_.push_back(make_exclude_pair(line));
    }
  }
  work_buffer_.resize(16385);
}

std::vector<unsigned char> CompressionRun::archive_comment() const {
  if (s_.delete_comment) return {};
  if (new_comment()) {
    std::size_t n = std::min<std::size_t>(s_.comment.size(), 0xFFFF);
    return std::vector<unsigned char>(s_.comment.begin(), s_.comment.begin() + n);
  }
  return existing_.comment;
}

void CompressionRun::update_archive() {
  overwrite_ = s_.overwrite;

  // A spanned archive is always written new. Memory output holds one entry
  // and nothing of an archive. A memory input written to an archive file is
  // added to the archive like a file, so the archive's other entries stay.
  if (!s_.span && !s_.memory_output) existing_ = read_existing_archive(archive_, !new_comment(), sender_);
  entries_ = std::move(existing_.entries);
  existing_.entries.clear();
  if (existing_.comment_read && !existing_.comment.empty()) {
    std::string comment(existing_.comment.begin(), existing_.comment.end());
    if (s_.display_comment) {
      std::string caption = "Comment in " + archive_;
      std::replace(caption.begin(), caption.end(), '/', '\\');
      platform::ui().message_box(s_.slots.parent_window, comment, caption,
                                 platform::box_ok | platform::box_icon_information);
    }
    sender_.begin(common::ArchiveComment);
    sender_.buffer().append("%s|%lu|", archive_.c_str(), static_cast<unsigned long>(comment.size()));
    sender_.buffer().append_bytes(comment.data(), comment.size(), 1024);
    sender_.send(common::ArchiveComment);
  }

  if (s_.display_comment && includes_.empty()) {
    succeeded_ = true;
    return;
  }
  if (entries_.empty() && (s_.delete_entries || s_.freshen || s_.view))
    end_run(sender_, error_no_entries, archive_);

  if (s_.delete_entries || s_.view) {
    select_entries_for_delete_or_view();
    if (s_.view) {
      if (processed_ == 0) end_run(sender_, error_nothing_to_do, "");
      succeeded_ = true;
      return;
    }
  } else if (s_.memory_input) {
    select_memory_input();
  } else {
    if (s_.compression_level == 3) store_list_.reset();
    select_files();
  }
  // Memory output has room for one entry: a second would be written over the
  // first one's header and leave mixed data that looks valid.
  if (s_.memory_output && progress_.files_to_process > 1) end_run(sender_, error_illegal_combination, archive_);

  if (s_.compression_level == 3 || s_.memory_input) store_list_.reset();
  if (s_.delete_entries && (s_.compression_level == 0 || s_.move || !s_.password.empty()))
    end_run(sender_, error_illegal_combination, "");

  if (progress_.files_to_process == 0 && found_.empty()) {
    if (!entries_.empty() && new_comment()) {
      // Only the comment changes.
    } else if (s_.freshen || s_.update) {
      succeeded_ = true;
      return;
    } else if (!new_comment()) {
      end_run(sender_, error_nothing_to_do, "");
    }
  }

  std::size_t total = entries_.size();
  for (const auto &item : found_) total += item.duplicate ? 0 : 1;
  if (total > common::max_entries) end_run(sender_, error_too_many_files, archive_);

  if (s_.memory_output) {
    output_.attach_memory(s_.memory_output, s_.memory_output_size);
    write_entries();
    s_.memory_output_size = static_cast<uint32_t>(output_.offset());
    succeeded_ = true;
    return;
  }
  open_archives();
  write_entries();
  write_central_directory();
  if (s_.build_sfx) WriteSettingsBlock(output_, s_);
  finish_archive();
}

void CompressionRun::select_memory_input() {
  // The buffer is one item "-" with date-time 0 and no attributes; an entry
  // of that name in the archive is replaced by it.
  for (auto &entry : entries_) {
    if (entry.internal_name != "-") continue;
    // Date-time 0 is never newer than the entry.
    if (s_.freshen || s_.update) return;
    entry.selected = true;
    entry.file_size = s_.memory_input_size;
    entry.file_dos_date_time = 0;
    entry.file_attributes = 0;
    ++progress_.files_to_process;
    progress_.total_bytes += entry.file_size;
    return;
  }
  FoundItem item;
  item.disk_path.assign(1, '-');
  item.stored_name.assign(1, '-');
  item.size = s_.memory_input_size;
  found_.push_back(item);
  ++progress_.files_to_process;
  progress_.total_bytes += item.size;
}

void CompressionRun::select_entries_for_delete_or_view() {
  for (auto &entry : entries_) {
    std::string name = entry.internal_name;
    std::replace(name.begin(), name.end(), '/', '\\');
    entry.selected = std::any_of(includes_.begin(), includes_.end(),
                                 [&](const IncludePattern &p) { return MatchName(name, p.pattern); });
    if (entry.selected && !excludes_.empty() && Excluded(entry.internal_name, excludes_)) entry.selected = false;
    if (!entry.selected) continue;
    ++progress_.files_to_process;
    if (s_.view) {
      compose_entry_listed(sender_.buffer(), archive_, entry);
      sender_.send(common::EntryListed);
      ++processed_;
    }
  }
}

void CompressionRun::select_files() {
  SelectionOptions options;
  options.save_structure = s_.save_structure;
  // A relative or drive-less base is taken against the working folder, as
  // every other path of the run is; stored names are compared with full paths.
  if (!s_.save_relative_to.empty()) {
    options.save_relative_to = platform::full_path(s_.save_relative_to).value_or(s_.save_relative_to);
    if (options.save_relative_to.back() != '\\') options.save_relative_to += '\\';
  }
  options.use_lfn = s_.use_lfn;
  options.include_read_only = s_.include_read_only;
  options.include_hidden = s_.include_hidden;
  options.include_system = s_.include_system;
  options.include_archive = s_.include_archive;
  options.include_files_newer = s_.include_files_newer;
  options.include_files_older = s_.include_files_older;
  options.freshen = s_.freshen;
  options.include_empty_directory_entries = s_.include_empty_directory_entries;
  options.archive_path = archive_;

  FileSelection selection(options, excludes_, entries_, sender_);
  // Workers start on the files found while the folders after them are still
  // scanned: before each DirectoryScan the files found so far go to them.
  std::optional<EntryPipeline> planner;
  if (schedule_.enabled()) {
    schedule_.start_worker_threads();
    planner.emplace(pipeline_settings(), output_, sender_, progress_, encoder_, data_options());
    sender_.set_observer([&](int kind) {
      if (kind == common::DirectoryScan) schedule_.add_found(selection.found(), *planner);
    });
  }
  struct StopObserving {
    common::MessageSender &sender;
    ~StopObserving() { sender.set_observer({}); }
  } stop_observing{sender_};
  for (const auto &include : includes_) {
    std::string pattern = include.pattern;
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    selection.scan(pattern, include.recurse);
  }
  sender_.set_observer({});
  selection.sort_found();
  found_ = std::move(selection.found());
  for (const auto &item : found_) {
    if (item.duplicate) continue;
    ++progress_.files_to_process;
    progress_.total_bytes += item.size;
  }
  for (auto &entry : entries_) {
    if ((s_.freshen || s_.update) && !entry.newer) entry.selected = false;
    if (!entry.selected) continue;
    ++progress_.files_to_process;
    progress_.total_bytes += entry.file_size;
  }
}

void CompressionRun::open_archives() {
  bool fresh = entries_.empty() && existing_.preamble_length == 0;
  bool exists = existing_.exists;
  // A spanned run proves that it can create its archive with the first
  // volume; in image mode nothing may touch a file at the archive name.
  if (!s_.span) {
    platform::File probe;
    if (!exists) {
      // Only a missing archive is created (with its folders) to prove that it
      // can be; an existing one, even one without entries, is never truncated.
      std::string directory(platform::directory_part(archive_));
      if (!directory.empty()) platform::create_directories(directory);
      if (!platform::succeeded(probe.open(archive_, platform::OpenMode::write)))
        end_run(sender_, error_cannot_create, archive_);
    } else if (!platform::succeeded(probe.open(archive_, platform::OpenMode::read_write))) {
      end_run(sender_, error_read_only, archive_);
    }
    probe.close();
  }
  if (exists) {
    platform::get_attributes(archive_, recorded_attributes_);
    was_executable_ = platform::is_executable(archive_);
    had_date_time_ = platform::succeeded(platform::get_dos_date_time(archive_, recorded_date_time_));
  } else if (!s_.span) {
    platform::delete_file(archive_);
  }
  if (!fresh && !platform::succeeded(old_archive_.open(archive_, platform::OpenMode::read)))
    end_run(sender_, error_no_entries, "");

  std::string directory = s_.temp_drive.empty() ? platform::temp_directory() : s_.temp_drive;
  if (directory.size() >= max_temp_directory) directory = ".\\";
  if (!platform::succeeded(platform::make_temp_file_name(directory, "~tv", temp_name_)))
    end_run(sender_, error_cannot_create, "");
  if (!platform::succeeded(temp_file_.open(temp_name_, platform::OpenMode::create_read_write)))
    end_run(sender_, error_cannot_create, "");
  output_.attach(&temp_file_);
  if (s_.span) {
    volumes_.emplace(SpanSettings{archive_, s_.span_create_images, s_.span_first_volume_size,
                                  s_.span_other_volume_size, s_.keep_compatible},
                     sender_, s_.slots, s_.current_disk);
    volumes_->open_first_volume();
  }

  if (s_.build_sfx) {
    // A new stub replaces any old prefix; without the stub library the
    // archive is still written, only without a stub.
    uint32_t stub_length = 0;
    stub_written_ = WriteStub(output_, stub_length) && stub_length > 0;
  } else if (existing_.preamble_length > 0) {
    if (!platform::succeeded(old_archive_.seek(0))) end_run(sender_, error_bad_archive, "");
    uint64_t left = existing_.preamble_length;
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block_size));
      if (old_archive_.read(work_buffer_.data(), n) != n) end_run(sender_, error_bad_archive, "");
      if (!output_.write(work_buffer_.data(), n)) end_run(sender_, error_disk_full, temp_name_);
      left -= n;
    }
  }
}

void CompressionRun::write_entries() {
  EntryPipeline pipeline(pipeline_settings(), output_, sender_, progress_, encoder_, data_options());
  std::vector<std::size_t> entry_jobs, found_jobs;
  // The workers are stopped and gone before this function is left, however it is left.
  struct StopWorkers {
    WorkerSchedule &schedule;
    ~StopWorkers() { schedule.stop(); }
  } stop_workers{schedule_};
  schedule_.start_workers(pipeline, entries_, found_, overwrite_ == overwrite_never, entry_jobs, found_jobs);

  std::vector<ArchiveEntry> written;
  written.reserve(entries_.size() + found_.size());
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    ArchiveEntry &entry = entries_[k];
    if (!entry.selected) {
      pipeline.copy_entry(entry, old_archive_);
      written.push_back(std::move(entry));
      continue;
    }
    if (s_.delete_entries) {
      sender_.begin(common::EntryDeleting);
      sender_.buffer().append("%s|", entry.internal_name.c_str());
      sender_.send(common::EntryDeleting);
      sender_.begin(common::EntryDeleted);
      sender_.buffer().append("%s|", entry.internal_name.c_str());
      sender_.send(common::EntryDeleted);
    } else {
      const bool asking = overwrite_ == overwrite_ask;
      replace_or_keep(entry, pipeline, written, entry_jobs[k]);
      // No to all: what was made ahead for the later prompts is not needed.
      if (asking && overwrite_ == overwrite_never) {
        for (std::size_t later = k + 1; later < entries_.size(); ++later) schedule_.cancel(entry_jobs[later]);
      }
    }
    ++processed_;
    ++progress_.files_done;
  }
  entries_ = std::move(written);

  for (std::size_t k = 0; k < found_.size(); ++k) {
    const FoundItem &item = found_[k];
    if (item.duplicate) continue;
    ArchiveEntry entry = entry_for(item);
    if (schedule_.compress(pipeline, entry, found_jobs[k]) == 0) {
      if (volumes_) move_entry_to_volumes(entry);
      entries_.push_back(std::move(entry));
      ++processed_;
    }
    ++progress_.files_done;
  }
}

void CompressionRun::replace_or_keep(ArchiveEntry &entry, EntryPipeline &pipeline,
                                     std::vector<ArchiveEntry> &out, std::size_t job) {
  bool replace = false;
  if (overwrite_ == overwrite_always) {
    replace = true;
  } else if (overwrite_ == overwrite_ask) {
    OverwriteQuestion q{archive_,        entry.internal_name, entry.uncompressed_size,
                        entry.dos_date_time, entry.file_size, entry.file_dos_date_time};
    uint16_t answer = prompt_overwrite(q, sender_, s_.slots, s_.overwrite_answer);
    if (answer == answer_yes) {
      replace = true;
    } else if (answer == answer_yes_to_all) {
      replace = true;
      overwrite_ = overwrite_always;
    } else if (answer == answer_no_to_all) {
      overwrite_ = overwrite_never;
    }
  }
  if (replace) {
    ArchiveEntry old = entry;
    entry.dos_date_time = entry.file_dos_date_time;
    if (schedule_.compress(pipeline, entry, job) != 0) {
      entry = std::move(old);
      pipeline.copy_entry(entry, old_archive_);
      entry.selected = false;
    }
  } else {
    schedule_.cancel(job);
    pipeline.copy_entry(entry, old_archive_);
    entry.selected = false;
  }
  out.push_back(std::move(entry));
}

void CompressionRun::move_entry_to_volumes(ArchiveEntry &entry) {
  // A small entry is still whole in the output buffer: it goes to the
  // volumes from there, and the temporary archive was never written.
  if (auto bytes = output_.buffered_since_attach(); !bytes.empty()) {
    volumes_->copy_entry_to_volume(bytes, entry);
    output_.attach(&temp_file_);
    return;
  }
  if (!output_.flush()) end_run(sender_, error_disk_full, temp_name_);
  volumes_->copy_entry_to_volume(temp_file_, output_.offset(), entry);
  // The temporary archive starts empty for the next entry.
  if (!platform::succeeded(temp_file_.truncate(0)) || !platform::succeeded(temp_file_.seek(0)))
    end_run(sender_, error_disk_full, temp_name_);
  output_.attach(&temp_file_);
}

void CompressionRun::write_central_directory() {
  if (volumes_) {
    volumes_->write_central_directory(entries_, archive_comment());
    return;
  }
  uint64_t central_offset = output_.offset();
  uint64_t central_size = 0;
  for (const auto &entry : entries_) {
    if (!write_central_header(entry, output_)) end_run(sender_, error_disk_full, temp_name_);
    central_size += central_header_length(entry);
  }
  // Offsets and sizes of the end record are 32-bit fields.
  if (central_offset > common::max_offset || central_size > common::max_offset ||
      output_.offset() > common::max_offset)
    end_run(sender_, error_too_many_files, archive_);
  auto count = static_cast<uint16_t>(entries_.size());
  if (!write_end_record(s_.current_disk, s_.current_disk, count, static_cast<uint32_t>(central_size),
                        static_cast<uint32_t>(central_offset), archive_comment(), output_))
    end_run(sender_, error_disk_full, temp_name_);
}

void CompressionRun::finish_archive() {
  if (volumes_) {
    // The volumes are the archive; the temporary one is deleted by the common end.
    output_.attach(nullptr);
    temp_file_.close();
    volumes_->finish();
    succeeded_ = true;
    return;
  }
  if (!output_.flush()) end_run(sender_, error_disk_full, temp_name_);
  output_.attach(nullptr);
  if (!platform::succeeded(temp_file_.close())) end_run(sender_, error_bad_archive, "");
  old_archive_.close();

  sender_.begin(common::ArchiveReplacing);
  sender_.buffer().append("%s|", archive_.c_str());
  sender_.send(common::ArchiveReplacing);
  if (!put_archive_in_place(temp_name_, archive_, sender_)) {
    std::string kept = temp_name_;
    // The temporary archive is the only complete copy of the new archive.
    temp_name_.clear();
    end_run(sender_, error_left_as_is, kept);
  }
  temp_name_.clear();
  // The archive is already the new one: its attributes and time are settled
  // before the report, so an abort answered to it leaves a consistent archive.
  if (recorded_attributes_ != 0) platform::set_attributes(archive_, recorded_attributes_);
  // A self-extractor is a program; one updated without a new stub stays one.
  bool old_stub_kept = !s_.build_sfx && existing_.preamble_length > 0 && was_executable_;
  if (stub_written_ || old_stub_kept) platform::make_executable(archive_);
  if (s_.set_archive_date == TORVIK_ARCHIVE_DATE_KEEP && had_date_time_)
    platform::set_dos_date_time(archive_, recorded_date_time_);
  sender_.begin(common::ArchiveReplaced);
  sender_.buffer().append("%s|", archive_.c_str());
  sender_.send(common::ArchiveReplaced);
  succeeded_ = true;
}

void CompressionRun::common_end() {
  if (ended_) return;
  ended_ = true;
  schedule_.stop();
  old_archive_.close();
  if (succeeded_ && !s_.memory_output && progress_.files_to_process > 0 && !entries_.empty() &&
      (s_.set_archive_date == TORVIK_ARCHIVE_DATE_OLDEST || s_.set_archive_date == TORVIK_ARCHIVE_DATE_NEWEST) &&
      platform::file_exists(archive_))
    date_archive_by_entries(archive_, entries_, s_.set_archive_date == TORVIK_ARCHIVE_DATE_NEWEST);
  if (!temp_name_.empty()) {
    output_.attach(nullptr);
    temp_file_.close();
    platform::delete_file(temp_name_);
    temp_name_.clear();
  }
  if (succeeded_ && !s_.view && !s_.delete_entries) {
    if (s_.move)
      move_sources(entries_);
    else if (s_.clear_attributes != 0)
      clear_source_attributes(entries_, s_.clear_attributes);
  }
}

}  // namespace

std::string complete_archive_name(const std::string &name, bool build_sfx) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '/', '\\');
  std::string_view last = platform::file_name_part(out);
  if (last.find('.') == std::string_view::npos) out += build_sfx ? ".EXE" : ".ZIP";
  return out;
}

int32_t run_torvik(TorvikState &s) {
  s.last_error = 0;
  s.last_warning = 0;
  if (!s.archive_name && !s.memory_output) return -1;
  s.abort = false;
  // Relative names are resolved against one working directory for the run.
  platform::WorkingDirectoryPinned working_directory;
  std::string archive = s.memory_output ? std::string("-") : complete_archive_name(*s.archive_name, s.build_sfx);

  int32_t result = 0;
  try {
    CompressionRun run(s, archive);
    try {
      run.prepare_lists();
      run.update_archive();
    } catch (const common::FatalError &) {
    } catch (const std::bad_alloc &) {
      // Allocation failure is error 4; reporting it may itself need memory.
      try {
        s.last_error = error_out_of_memory;
        common::MessageSender::Config c{common::DispatchRule::compression, common::compression_library, &s.slots,
                                        &s.abort, &archive, &s.last_error, &s.last_warning, &is_fatal_error};
        common::MessageSender(c).error(error_out_of_memory, "");
      } catch (...) {
      }
    }
    result = run.result();
  } catch (...) {
    if (s.last_error == 0) s.last_error = error_internal;
  }
  reset_options(s);
  s.result_count = result;
  return result;
}

}  // namespace torvik32

extern "C" TORVIK_API int32_t TORVIK_CALL Torvik(void) {
  try {
    return torvik32::run_torvik(torvik_state());
  } catch (...) {
    return 0;
  }
}

extern "C" TORVIK_API int32_t TORVIK_CALL Torvik_InMemory(const void *input, uint32_t input_size, void *output,
                                                         uint32_t output_capacity) {
  // The reset comes first, so such a run always has the default options:
  // level 2, no password.
  Torvik_Initialise();
  if (!Torvik_FromMemory(input, input_size)) return 0;
  if (!Torvik_ToMemory(output, output_capacity)) return 0;
  return Torvik();
}

// Construction of one run's data from the state record, and the clean-up of
// an output file that a run leaves unfinished.
#include "run_context.h"

#include "platform/file_system.h"

namespace untorvik32 {

// These three codes are the ones the run's message sender treats as fatal.
bool is_fatal_decompression_error(int16_t code) {
  return code == error_out_of_memory || code == error_write_failed || code == common::error_aborted;
}

platform::Status OutputFile::open_replacing(const std::string &path, const std::string &temp_path) {
  // Any file still open from an earlier open() is closed and deleted first.
  discard();
  path_ = path;
  temp_path_ = temp_path;
  platform::Status opened = file_.open(temp_path, platform::OpenMode::write);
  if (!platform::succeeded(opened)) {
    // After a failed open, temp_path_ is cleared, so replacing() is false, while path_ stays set.
    platform::delete_file(temp_path);
    temp_path_.clear();
  }
  return opened;
}

platform::Status OutputFile::keep() {
  platform::Status s = file_.close();
  if (replacing()) {
    // The rename is tried only after a successful close. If either the close or the rename fails,
    // the temporary file is deleted and the existing file is left as it was.
    if (platform::succeeded(s)) s = platform::rename_file(temp_path_, path_);
    if (!platform::succeeded(s)) platform::delete_file(temp_path_);
    temp_path_.clear();
  }
  path_.clear();
  return s;
}

void OutputFile::discard() {
  // After keep() the file is closed, so the destructor's discard() deletes nothing.
  if (!file_.is_open()) return;
  file_.close();
  if (!printer_ && !written_path().empty()) platform::delete_file(written_path());
  path_.clear();
  temp_path_.clear();
}

namespace {

ReaderSettings reader_settings(const UntorvikState &state) {
  ReaderSettings settings;
  settings.archive_path = state.archive_name.value_or("");
  settings.memory = static_cast<const uint8_t *>(state.memory_source);
  // The size is used only when there is a memory source.
  settings.memory_size = state.memory_source ? state.memory_source_size : 0;
  settings.display_comment = state.display_comment;
  settings.parent_window = state.slots.parent_window;
  settings.slots = &state.slots;
  return settings;
}

}  // namespace

// The sender holds pointers into the state and to archive_path, so the state must outlive this
// object. The reader is built from the sender, which is declared before it.
RunContext::RunContext(UntorvikState &s)
    : state(s),
      archive_path(s.archive_name.value_or("")),
      sender(common::MessageSender::Config{common::DispatchRule::decompression, common::decompression_library,
                                           &s.slots, &s.abort, &archive_path, &s.last_error, &s.last_warning,
                                           &is_fatal_decompression_error}),
      reader(sender, reader_settings(s)),
      overwrite_mode(s.overwrite) {}

}  // namespace untorvik32

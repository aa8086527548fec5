// The decompression run: Untorvik and Untorvik_InMemory. Builds the pattern
// lists, lists or extracts the entries of one archive (or the single entry of
// a memory image), reports what was done and resets the options at the end.
#include "run_driver.h"

#include <memory>
#include <new>

#include "entry_decryption.h"
#include "extraction_output.h"
#include "entry_listing.h"
#include "central_directory_scan.h"
#include "methods/method_decoders.h"
#include "pattern_lists.h"
#include "platform/paths.h"
#include "untorvik32.h"

namespace untorvik32 {
namespace {

// `check_password`: takes the 12-byte encryption header through the entry's
// byte reader while decryption is still off (a byte past the entry's data
// reads as 0xFF; the bytes count against its compressed size), turns
// decryption on for the rest of the entry and tests the password; warning 14
// when it does not fit.
bool check_password(RunContext &run) {
  ArchiveReader &reader = run.reader;
  reader.set_decryptor(nullptr);
  uint8_t header[common::encryption_header_size];
  for (auto &byte : header) {
    int c = reader.read_data_byte();
    byte = c < 0 ? 0xFF : static_cast<uint8_t>(c);
  }
  reader.set_decryptor(&run.decryption);
  if (run.decryption.check_encryption_header(header, *run.state.password, encryption_check_byte(reader.local())))
    return true;
  run.sender.warning(warning_wrong_password, run.entry_name);
  return false;
}

// True for the scanned records whose data lies over another entry's.
bool overlaps(const DirectoryScan &scan, uint64_t index) {
  return index < scan.overlapping.size() && scan.overlapping[index];
}

void listing_pass(RunContext &run, const PatternLists &lists) {
  ArchiveReader &reader = run.reader;
  const DirectoryScan scan = scan_central_directory(reader);
  const uint64_t total = entries_to_read(reader.end_record(), scan, run.sender);
  for (uint64_t i = 0; i < total; ++i) {
    if (reader.central_signature_missing(true)) break;
    if (!reader.read_central_record()) break;
    if (!reader.read_name(reader.central().name_length)) break;
    // The listing always matches patterns without folders against the name part.
    const bool selected = is_selected(reader.name(), lists.include, lists.exclude, true);
    if (selected && overlaps(scan, i)) {
      run.sender.warning(warning_invalid_entry, reader.name());
      reader.skip_bytes(reader.central().extra_length);
    } else if (selected) {
      if (!reader.read_extra(reader.central().extra_length)) break;
      if (!reader.take_zip64_central()) {
        run.sender.warning(warning_zip64_extra, reader.name());
        reader.skip_bytes(reader.central().comment_length);
        continue;
      }
      send_entry_listed(run.sender, run.archive_path, reader);
      ++run.processed;
    } else {
      reader.skip_bytes(reader.central().extra_length);
    }
    reader.skip_bytes(reader.central().comment_length);
  }
}

void build_selected_table(RunContext &run, const PatternLists &lists) {
  ArchiveReader &reader = run.reader;
  const DirectoryScan scan = scan_central_directory(reader);
  const uint64_t total = entries_to_read(reader.end_record(), scan, run.sender);
  // A count beyond the records found claims memory the directory does not back.
  const uint64_t backed = scan.scanned ? scan.records : common::max_entries;
  run.table.reserve(static_cast<std::size_t>(std::min(total, backed)));
  for (uint64_t i = 0; i < total; ++i) {
    if (reader.central_signature_missing(true)) break;
    if (!reader.read_central_record()) break;
    const CentralRecord &c = reader.central();
    if (!reader.read_name(c.name_length)) break;
    if (!reader.read_extra(c.extra_length)) break;
    reader.skip_bytes(c.comment_length);
    if (!is_selected(reader.name(), lists.include, lists.exclude, run.state.restore_structure)) continue;
    if (!reader.take_zip64_central()) {
      run.sender.warning(warning_zip64_extra, reader.name());
      continue;
    }
    if (overlaps(scan, i)) {
      // Its data is another entry's too: decoding it again could turn a
      // small archive into gigabytes of output.
      run.sender.warning(warning_invalid_entry, reader.name());
      continue;
    }
    run.total_compressed += c.compressed_size;
    // An entry that asks for 4.5 is read when ZIP64 is why: its central
    // record shows it or, failing that, its local one must (checked when it
    // is reached). Every other version above what is met leaves it out.
    bool zip64_to_show = false;
    if (c.version_needed > version_met_for(c.method)) {
      if (!version_explained_by_zip64(c.version_needed, c.method)) {
        run.sender.warning(warning_later_version, reader.name());
        continue;
      }
      zip64_to_show = !c.zip64;
    }
    if (find_method_decoder(c.method) == nullptr) {
      run.sender.warning(warning_unknown_method, reader.name());
      continue;
    }
    SelectedEntry e;
    e.local_header_offset = c.local_header_offset;
    e.disk_number_start = c.disk_number_start;
    e.compressed_size = c.compressed_size;
    e.uncompressed_size = c.uncompressed_size;
    e.crc32 = c.crc32;
    e.attributes = static_cast<uint8_t>(c.external_attributes | TORVIK_ATTRIBUTE_ARCHIVE);
    e.encrypted = c.flags & common::flag_encrypted;
    e.data_descriptor = c.flags & common::flag_data_descriptor;
    e.text = c.internal_attributes & common::internal_attribute_text;
    e.volume_label = c.external_attributes & common::external_volume_label;
    e.zip64_to_show = zip64_to_show;
    run.table.push_back(e);
  }
}

// Positions the reader at the entry's local header and checks it; false when
// the entry is to be skipped.
bool reach_local_header(RunContext &run, const SelectedEntry &entry) {
  ArchiveReader &reader = run.reader;
  // Offsets past any file stay past it, with room for the correction.
  const int64_t offset = static_cast<int64_t>(std::min<uint64_t>(entry.local_header_offset, uint64_t{1} << 62));
  LocalSignature found = LocalSignature::short_read;
  if (reader.seek(offset + reader.offset_correction())) {
    found = reader.check_local_signature();
  } else if (reader.offset_correction() == 0) {
    // Before the start of the file: no header can be there.
    run.sender.warning(warning_local_header, "");
    return false;
  }
  if (found == LocalSignature::short_read && reader.offset_correction() != 0) {
    reader.seek(offset);
    if (reader.check_local_signature() != LocalSignature::present) return false;
    reader.set_offset_correction(0);
    return true;
  }
  return found == LocalSignature::present;
}

void extract_selected(RunContext &run) {
  ArchiveReader &reader = run.reader;
  for (std::size_t i = 0; i < run.table.size(); ++i) {
    const SelectedEntry &entry = run.table[i];
    run.current_index = i;
    // Decryption is on only from an entry's password check to its end.
    reader.set_decryptor(nullptr);
    // An archive of one volume has no other disk to ask for, whatever its
    // records say; in a spanned set no entry starts after the last disk.
    if (reader.multi_volume() && entry.disk_number_start != reader.current_volume()) {
      if (entry.disk_number_start > reader.last_volume()) {
        run.sender.warning(warning_local_header, "");
        continue;
      }
      reader.move_to_volume(entry.disk_number_start);
    }
    if (!reach_local_header(run, entry)) continue;
    if (!reader.read_local_record(entry.crc32, entry.compressed_size)) continue;
    if (!reader.read_name(reader.local().name_length, FieldOwner::local)) continue;
    run.entry_name = reader.name();
    if (!reader.read_extra(reader.local().extra_length, FieldOwner::local)) continue;
    reader.take_zip64_local(entry.uncompressed_size, entry.compressed_size);
    if (entry.zip64_to_show && !reader.local().zip64) {
      run.sender.warning(warning_later_version, run.entry_name);
      continue;
    }
    // Below the destination, entry names are used exactly: two entries that
    // differ only in letter case are two files.
    platform::ExactNamesBelow exact_names(run.state.extract_to);
    run.output_existed = true;
    if (run.to_files()) {
      int16_t formed = prepare_output_path(run.state.extract_to, run.entry_name, run.state.restore_structure,
                                           run.output_path);
      if (formed == output_path_folder) {
        if (run.state.restore_structure) create_folder_path(run, run.output_path);
        continue;
      }
      if (formed != output_path_ready) {
        run.sender.warning(warning_invalid_name, run.entry_name);
        continue;
      }
      if (!should_write(run, reader.local().date_time, reader.local().uncompressed_size)) continue;
    }
    if (entry.encrypted) {
      if (!run.state.password) {
        run.sender.warning(warning_no_password, run.entry_name);
        continue;
      }
      if (!check_password(run)) continue;
    }
    extract_entry(run, entry);
  }
  if (run.testing()) {
    if (run.state.last_error != 0)
      run.sender.warning(warning_test_errors, run.archive_path);
    else if (run.processed == 0)
      run.sender.error(error_nothing_done, run.archive_path);
  }
}

void single_entry_job(RunContext &run) {
  ArchiveReader &reader = run.reader;
  run.entry_name.assign(1, '-');
  reader.set_name("-");
  if (!reader.read_central_record()) return;
  reader.take_local_from_central();
  const CentralRecord &c = reader.central();
  if (c.version_needed > version_met_for(c.method)) {
    run.sender.warning(warning_later_version, run.entry_name);
    return;
  }
  if (find_method_decoder(c.method) == nullptr) {
    run.sender.warning(warning_unknown_method, run.entry_name);
    return;
  }
  SelectedEntry entry;
  entry.compressed_size = c.compressed_size;
  entry.uncompressed_size = c.uncompressed_size;
  entry.crc32 = c.crc32;
  entry.attributes = TORVIK_ATTRIBUTE_ARCHIVE;
  entry.encrypted = c.flags & common::flag_encrypted;
  entry.data_descriptor = c.flags & common::flag_data_descriptor;
  run.table.push_back(entry);
  run.total_compressed = c.compressed_size;
  if (entry.encrypted) {
    if (!run.state.password) {
      run.sender.warning(warning_no_password, run.entry_name);
      return;
    }
    if (!check_password(run)) return;
  }
  // Without another destination the entry goes to a file named "-" here.
  run.output_path.assign(1, '-');
  run.output_existed = true;
  extract_entry(run, entry);
}

void run_job(RunContext &run, const PatternLists &lists) {
  run.window.assign(inflate_window_size, 0);
  if (run.reader.from_memory()) {
    single_entry_job(run);
    return;
  }
  ArchiveReader &reader = run.reader;
  run.archive_host_path = platform::to_host_path(run.archive_path).value_or("");
  if (reader.locate_end_record()) {
    reader.read_comment(reader.end_record().comment_length);
    if (reader.move_to_central_directory() == CentralDirectory::ready) {
      if (run.state.view) {
        listing_pass(run, lists);
      } else {
        build_selected_table(run, lists);
        extract_selected(run);
      }
    }
  }
  reader.close_archive();
  if (run.processed == 0 && run.state.last_error == 0) run.sender.error(error_nothing_done, run.archive_path);
}

}  // namespace

PatternLists build_pattern_lists(const UntorvikState &state) {
  PatternLists lists;
  lists.include = build_pattern_list(state.include, state.include_list_file);
  if (lists.include.empty()) lists.include.emplace_back("*.*");
  lists.exclude = build_pattern_list(state.exclude, state.exclude_list_file);
  return lists;
}

int32_t run_untorvik(UntorvikState &state) {
  state.last_error = 0;
  state.last_warning = 0;
  if (!state.archive_name) return -1;
  // Relative names are resolved against one working directory for the run.
  platform::WorkingDirectoryPinned working_directory;
  std::unique_ptr<RunContext> run;
  try {
    run = std::make_unique<RunContext>(state);
  } catch (const std::bad_alloc &) {
    return -2;
  }
  state.abort = false;
  if (run->overwrite_mode < TORVIK_OVERWRITE_ASK || run->overwrite_mode > TORVIK_OVERWRITE_NEVER)
    run->overwrite_mode = TORVIK_OVERWRITE_ASK;
  try {
    try {
      PatternLists lists = build_pattern_lists(state);
      run_job(*run, lists);
    } catch (const std::bad_alloc &) {
      run->sender.error(error_out_of_memory, "");
    }
  } catch (const common::FatalError &) {
    // Errors 4, 50 and 255 end the run here; the run's destructor closes the
    // archive and deletes a partly written output file.
  }
  int32_t result = run->to_memory() ? static_cast<int32_t>(run->memory_used) : run->processed;
  run.reset();
  reset_options(state);
  return result;
}

}  // namespace untorvik32

extern "C" UNTORVIK_API int32_t UNTORVIK_CALL Untorvik(void) {
  try {
    return untorvik32::run_untorvik(untorvik_state());
  } catch (...) {
    // Nothing may cross the C API; a failure outside the run's own handling
    // is reported as out of memory.
    untorvik_state().last_error = untorvik32::error_out_of_memory;
    reset_options(untorvik_state());
    return 0;
  }
}

extern "C" UNTORVIK_API int32_t UNTORVIK_CALL Untorvik_InMemory(const void *source, uint32_t source_size,
                                                               void *target, uint32_t target_capacity) {
  Untorvik_Initialise();
  if (!Untorvik_FromMemory(source, source_size)) return 0;
  if (!Untorvik_ToMemory(target, target_capacity)) return 0;
  return Untorvik();
}

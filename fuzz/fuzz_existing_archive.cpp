// The compression library's update reader on arbitrary bytes: the archive is
// read with every check, and when it passes, each entry is copied into a new
// output as an update run would copy kept entries. Nothing may crash or read
// out of bounds; rejected input must end in error 2 (or 4).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry_pipeline.h"
#include "existing_archive_reader.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "run_errors.h"

namespace {

std::string scratch(const char *suffix) {
  return "/tmp/fuzz_existing_archive_" + std::to_string(getpid()) + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string host_in = scratch(".zip");
  static const std::string host_out = scratch(".out");
  static const std::string in = platform::to_library_path(host_in).value_or(host_in);
  static const std::string out = platform::to_library_path(host_out).value_or(host_out);
  static const bool cleanup_registered = [] {
    std::atexit([] {
      std::remove(host_in.c_str());
      std::remove(host_out.c_str());
    });
    return true;
  }();
  (void)cleanup_registered;
  {
    std::FILE *f = std::fopen(host_in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  common::CallbackSlots slots;
  bool abort = false;
  int16_t error = 0, warning = 0;
  std::string archive = in;
  common::MessageSender sender({common::DispatchRule::compression, 0, &slots, &abort, &archive, &error, &warning,
                                &torvik32::is_fatal_error});
  try {
    torvik32::ExistingArchive a = torvik32::read_existing_archive(in, true, sender);
    platform::File old_archive, output_file;
    if (!platform::succeeded(old_archive.open(in, platform::OpenMode::read))) return 0;
    if (!platform::succeeded(output_file.open(out, platform::OpenMode::create_read_write))) return 0;
    torvik32::ArchiveOutput output;
    output.attach(&output_file);
    torvik32::RunProgress progress;
    torvik32::DeflateEncoder encoder;
    torvik32::EntryPipeline pipeline({archive, 2, std::nullopt, 1, 0}, output, sender, progress, encoder);
    for (auto &entry : a.entries) pipeline.copy_entry(entry, old_archive);
    output.flush();
  } catch (const common::FatalError &e) {
    if (e.code != torvik32::error_bad_archive && e.code != torvik32::error_out_of_memory &&
        e.code != torvik32::error_disk_full)
      std::abort();
  }
  return 0;
}

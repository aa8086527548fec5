// Atomic replacement of the archive by the finished temporary archive.
#include "archive_replacement.h"

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/temp_files.h"
#include "run_errors.h"

namespace torvik32 {

bool put_archive_in_place(const std::string &temporary, const std::string &archive,
                          common::MessageSender &sender) {
  platform::Status renamed = platform::rename_file(temporary, archive);
  if (platform::succeeded(renamed)) return true;
  // Any failure other than a cross-device rename is reported as the archive being read-only.
  if (renamed != platform::Status::cross_device) {
    sender.error(error_read_only, archive);
    return false;
  }

  {
    platform::File check;
    // The temporary archive must be readable before copying; the scope closes it again before the
    // copy opens it.
    if (!platform::succeeded(check.open(temporary, platform::OpenMode::read))) {
      sender.error(error_temp_unreadable, temporary);
      return false;
    }
  }
  std::string directory(platform::directory_part(archive));
  // The copy goes into the archive's own directory, so the final rename stays on one file system.
  if (directory.empty()) directory = platform::current_directory();
  std::string beside;
  if (!platform::succeeded(platform::make_temp_file_name(directory, "~tv", beside))) {
    sender.error(error_read_only, archive);
    return false;
  }
  if (!platform::succeeded(platform::copy_file(temporary, beside))) {
    // A failed copy removes whatever part of it was made and reports nothing here.
    platform::delete_file(beside);
    return false;
  }
  if (!platform::succeeded(platform::rename_file(beside, archive))) {
    platform::delete_file(beside);
    sender.error(error_read_only, archive);
    return false;
  }
  // The temporary archive is deleted only after the new archive is in place.
  platform::delete_file(temporary);
  return true;
}

}  // namespace torvik32

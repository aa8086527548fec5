// Temporary files: the temporary directory in library form and unique names
// made safe by exclusive creation, so two runs never share a name.
#include "platform/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "operation_gate.h"
#include "platform/file_times.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "host_names.h"

namespace platform {

namespace {

// The next number to try: seeded once per process so that parallel
// processes start far apart, then advanced on every try.
std::atomic<uint32_t> &next_number() {
  static std::atomic<uint32_t> next{(static_cast<uint32_t>(getpid()) * 2654435761u) ^ tick_count()};
  return next;
}

uint32_t take_number() { return next_number().fetch_add(1) & 0xFFFFu; }

}  // namespace

std::string temp_directory() {
  auto library = to_library_path(host_temp_folder());
  std::string result = library ? *library : std::string(1, current_drive()) + ":\\";
  if (result.back() != '\\') result += '\\';
  return result;
}

Status make_temp_file_name(std::string_view directory, std::string_view prefix, std::string &name) {
  if (Status injected = operation_gate::check(Operation::temp_name); !succeeded(injected)) return injected;
  auto full = full_path(directory.empty() ? std::string_view(".") : directory);
  if (!full) return Status::not_found;
  if (full->back() != '\\') *full += '\\';
  auto host = to_host_path(*full);
  if (!host) return Status::not_found;
  if (host->back() != '/') *host += '/';
  struct stat info;
  if (stat(host->c_str(), &info) != 0) return status_from_os_error(errno);
  if (!S_ISDIR(info.st_mode)) return Status::not_directory;

  for (uint32_t attempt = 0; attempt < 0x10000u; ++attempt) {
    uint32_t number = take_number();
    if (number == 0) continue;  // 0 is not a unique number on the original platform either
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04X.tmp", number);
    std::string leaf = std::string(prefix) + suffix;
    std::string candidate = *host + leaf;
    int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      ::close(descriptor);
      host_names::note_created(candidate);
      name = *full + leaf;
      return Status::ok;
    }
    if (errno != EEXIST) return status_from_os_error(errno);
  }
  return Status::already_exists;
}

void set_temp_number_start(uint32_t number) { next_number().store(number); }

}  // namespace platform

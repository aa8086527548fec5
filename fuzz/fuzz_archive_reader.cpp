// The decompression run on arbitrary bytes, both as an archive file (listed,
// tested, and extracted into a memory target) and as a memory image, with and
// without a password; the run must end with a result and never read or write
// out of bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "untorvik32.h"

namespace {

// One scratch archive per process, removed when the process ends.
struct ScratchArchive {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("fuzz_archive_reader_" + std::to_string(std::random_device{}()) + ".zip");
  ~ScratchArchive() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path &scratch_archive() {
  static const ScratchArchive scratch;
  return scratch.path;
}

// Disk requests of a spanned set: the same file is "inserted" a few times,
// then the caller gives up, as a person without the other disks would.
int disk_requests = 0;
constexpr int disk_requests_answered = 3;

int16_t quiet_callback(int32_t, int32_t kind, const char *, intptr_t) {
  if (kind == TORVIK_MSG_DISK_CHANGE && ++disk_requests > disk_requests_answered) return TORVIK_REPLY_ABORT;
  return TORVIK_REPLY_CONTINUE;
}

}  // namespace

// The first byte chooses the job: 0 memory image tested, 1 archive listed,
// 2 archive tested, 3 archive extracted into memory, 4 memory image extracted
// into memory; when (byte / 5) is odd the password "fuzz" is set, so
// encrypted entries are checked and decrypted. The rest is the archive or image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const unsigned job = data[0] % 5;
  const bool password = (data[0] / 5) % 2 == 1;
  const uint8_t *body = data + 1;
  const std::size_t length = size - 1;
  Untorvik_Initialise();
  disk_requests = 0;
  Untorvik_InstallCallbackEx(&quiet_callback, 0);
  if (password) Untorvik_Decrypt("fuzz");
  std::vector<uint8_t> target(4096);
  if (job == 0 || job == 4) {
    if (length == 0) return 0;
    Untorvik_FromMemory(body, static_cast<uint32_t>(length));
    if (job == 0)
      Untorvik_Test(1);
    else
      Untorvik_ToMemory(target.data(), static_cast<uint32_t>(target.size()));
    Untorvik();
    return 0;
  }
  {
    std::ofstream out(scratch_archive(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(body), static_cast<std::streamsize>(length));
  }
  Untorvik_ArchiveName(scratch_archive().string().c_str());
  if (job == 1) Untorvik_View(1);
  if (job == 2) Untorvik_Test(1);
  if (job == 3) Untorvik_ToMemory(target.data(), static_cast<uint32_t>(target.size()));
  Untorvik();
  return 0;
}

// The update reader: walks the archive from its start, entry by entry, and
// cross-checks local headers, central headers and the end record. The end
// record is not searched from the back; the archive must be consistent. The
// first signature found is where the archive starts, unless the bytes before
// the archive (a self-extractor's program) hold a signature themselves.
#include "existing_archive_reader.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/le_record.h"
#include "common/zip_format.h"
#include "platform/file_stream.h"
#include "run_errors.h"

namespace torvik32 {
namespace {

// The local header after its signature: version needed through extra length.
constexpr std::size_t raw_local_size = common::local_header_size - common::signature_size;
// The central header after its signature.
constexpr std::size_t raw_central_size = common::central_header_size - common::signature_size;
// Bytes of the end record after its signature.
constexpr std::size_t raw_end_size = common::end_record_size - common::signature_size;
// Signatures tried as the start of the archive before it is declared corrupt:
// enough for the stray signature bytes of a program in front of it, few
// enough that crafted input cannot make the reading quadratic.
constexpr int start_candidate_limit = 64;

// A failed check; with_path tells whether the report names the archive.
struct Mismatch {
  bool with_path;
};

class Reader {
 public:
  explicit Reader(platform::File &file) : file_(file) {}

  [[noreturn]] void corrupt(bool with_path = false) { throw Mismatch{with_path}; }

  void read_exact(void *buffer, std::size_t size) {
    if (file_.read(buffer, size) != size) corrupt();
  }

  uint32_t read_signature() {
    unsigned char b[4];
    read_exact(b, 4);
    return common::load_le32(b);
  }

  void seek(int64_t offset, platform::SeekOrigin origin) {
    if (!platform::succeeded(file_.seek(offset, origin))) corrupt();
  }

  int64_t tell() {
    int64_t at = file_.tell();
    if (at < 0) corrupt();
    return at;
  }

  // Scans for the first local header or end record; returns its signature and
  // sets the preamble length.
  uint32_t find_first_record(uint32_t &preamble) {
    unsigned char byte = 0;
    for (;;) {
      do {
        if (file_.read(&byte, 1) != 1) corrupt();
      } while (byte != 'P');
      unsigned char rest[3];
      if (file_.read(rest, 3) != 3) corrupt();
      unsigned char sig[4] = {byte, rest[0], rest[1], rest[2]};
      uint32_t value = common::load_le32(sig);
      if (value == common::local_header_signature || value == common::end_record_signature) {
        int64_t at = tell() - 4;
        if (at > UINT32_MAX) corrupt();
        preamble = static_cast<uint32_t>(at);
        return value;
      }
      seek(-3, platform::SeekOrigin::current);
    }
  }

  // Finds the data descriptor of an entry whose size is not in its local
  // header: the next "PK\7\8" with 12 bytes after it.
  void scan_for_descriptor(unsigned char descriptor[common::data_descriptor_size]) {
    unsigned char byte = 0;
    for (;;) {
      do {
        if (file_.read(&byte, 1) != 1) corrupt();
      } while (byte != 'P');
      descriptor[0] = byte;
      read_exact(descriptor + 1, common::data_descriptor_size - 1);
      if (common::load_le32(descriptor) == common::data_descriptor_signature) return;
      seek(-static_cast<int64_t>(common::data_descriptor_size - 1), platform::SeekOrigin::current);
    }
  }

 private:
  platform::File &file_;
};

// Reads the archive from the record with `signature` that `in` has just read,
// whose offset is result.preamble_length, to the end record.
void read_from_first_record(Reader &in, uint32_t signature, bool read_comment, ExistingArchive &result) {
  uint64_t p = result.preamble_length;

  // Raw local copies (with data descriptor values folded in), one per entry.
  std::vector<std::array<unsigned char, raw_local_size>> raw_locals;
  std::vector<uint64_t> local_offsets;

  while (signature == common::local_header_signature) {
    std::array<unsigned char, raw_local_size> raw{};
    in.read_exact(raw.data(), raw.size());
    ArchiveEntry entry;
    entry.local_flags = common::load_le16(&raw[2]);
    uint32_t compressed = common::load_le32(&raw[14]);
    uint16_t name_length = common::load_le16(&raw[22]);
    uint16_t extra_length = common::load_le16(&raw[24]);
    if (name_length == 0) in.corrupt();
    entry.internal_name.resize(name_length);
    in.read_exact(entry.internal_name.data(), name_length);
    entry.local_extra.resize(extra_length);
    if (extra_length) in.read_exact(entry.local_extra.data(), extra_length);
    in.seek(compressed, platform::SeekOrigin::current);
    entry.external_name = entry.internal_name;
    for (char &c : entry.external_name) {
      if (c == '/') c = '\\';
    }

    local_offsets.push_back(p);
    p += common::local_header_size + name_length + extra_length + uint64_t{compressed};

    if (entry.local_flags & common::flag_data_descriptor) {
      unsigned char descriptor[common::data_descriptor_size];
      if (compressed != 0) {
        in.seek(static_cast<int64_t>(p), platform::SeekOrigin::begin);
        in.read_exact(descriptor, sizeof descriptor);
        if (common::load_le32(descriptor) != common::data_descriptor_signature) in.corrupt();
      } else {
        in.scan_for_descriptor(descriptor);
        p += common::load_le32(descriptor + 8);
        if (static_cast<uint64_t>(in.tell()) != p + common::data_descriptor_size) in.corrupt();
      }
      std::memcpy(&raw[10], descriptor + 4, 12);
      p += common::data_descriptor_size;
    }
    raw_locals.push_back(raw);
    result.entries.push_back(std::move(entry));
    signature = in.read_signature();
  }

  result.central_start = p;
  std::size_t index = 0;
  while (signature == common::central_header_signature) {
    if (index >= result.entries.size()) in.corrupt();
    ArchiveEntry &entry = result.entries[index];
    auto &raw = raw_locals[index];
    unsigned char central[raw_central_size];
    in.read_exact(central, sizeof central);

    // Version needed through name length: the local header's bytes win, except
    // the high byte of the flags, which comes from the central header. The
    // reserved bits 13-15 are ignored in the comparison.
    unsigned char central_flags_high = central[5];
    uint16_t central_name_length = common::load_le16(&central[24]);
    raw[3] &= 0x1F;
    central[5] &= 0x1F;
    for (std::size_t i = 0; i < 24; ++i) {
      if (central[2 + i] != raw[i]) central[2 + i] = raw[i];
    }
    central[5] = central_flags_high;

    entry.version_made_by = common::load_le16(&central[0]);
    entry.version_needed = common::load_le16(&central[2]);
    entry.flags = common::load_le16(&central[4]);
    entry.method = common::load_le16(&central[6]);
    entry.dos_date_time = common::load_le32(&central[8]);
    entry.crc32 = common::load_le32(&central[12]);
    entry.compressed_size = common::load_le32(&central[16]);
    entry.uncompressed_size = common::load_le32(&central[20]);
    uint16_t extra_length = common::load_le16(&central[26]);
    uint16_t comment_length = common::load_le16(&central[28]);
    entry.disk_number_start = common::load_le16(&central[30]);
    entry.internal_attributes = common::load_le16(&central[32]);
    entry.external_attributes = common::load_le32(&central[34]);
    entry.local_header_offset = common::load_le32(&central[38]);
    entry.dos_host = (entry.version_made_by >> 8) == common::host_dos;

    if (entry.local_header_offset != local_offsets[index]) in.corrupt();

    std::string central_name(central_name_length, '\0');
    in.read_exact(central_name.data(), central_name_length);
    if (central_name != entry.internal_name) in.corrupt();

    entry.central_extra.resize(extra_length);
    if (extra_length) in.read_exact(entry.central_extra.data(), extra_length);
    entry.comment.resize(comment_length);
    if (comment_length) in.read_exact(entry.comment.data(), comment_length);

    entry.selected = false;
    entry.newer = false;
    entry.file_size = 0;
    entry.file_dos_date_time = 0;
    ++index;
    signature = in.read_signature();
  }

  if (index != result.entries.size() || signature != common::end_record_signature) in.corrupt();
  unsigned char end[raw_end_size];
  in.read_exact(end, sizeof end);
  if (common::load_le16(&end[4]) != result.entries.size()) in.corrupt(true);
  if (common::load_le32(&end[12]) != p) in.corrupt(true);

  if (read_comment) {
    uint16_t length = common::load_le16(&end[16]);
    result.comment.resize(length);
    if (length) in.read_exact(result.comment.data(), length);
    result.comment_read = true;
  }
}

}  // namespace

ExistingArchive read_existing_archive(const std::string &path, bool read_comment,
                                      common::MessageSender &sender) {
  ExistingArchive result;
  platform::File file;
  if (!platform::succeeded(file.open(path, platform::OpenMode::read))) return result;
  Reader in(file);
  std::optional<Mismatch> first_failure;
  uint64_t scan_from = 0;
  try {
    for (int candidate = 0;; ++candidate) {
      in.seek(static_cast<int64_t>(scan_from), platform::SeekOrigin::begin);
      ExistingArchive attempt;
      attempt.exists = true;
      uint32_t signature = in.find_first_record(attempt.preamble_length);
      try {
        read_from_first_record(in, signature, read_comment, attempt);
        return attempt;
      } catch (const Mismatch &failure) {
        // The report is the one of the first signature, as if no later one
        // had been tried.
        if (!first_failure) first_failure = failure;
        if (candidate + 1 >= start_candidate_limit) throw;
        scan_from = uint64_t{attempt.preamble_length} + 1;
      }
    }
  } catch (const Mismatch &failure) {
    bool with_path = first_failure ? first_failure->with_path : failure.with_path;
    end_run(sender, error_bad_archive, with_path ? path : std::string());
  }
}

}  // namespace torvik32

// The settings block of a self-extracting archive: the few extraction settings
// that the compression library appends after the end record and that the stub
// reads back from the end of its own file, with the scrambling of its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/zip_format.h"

namespace common {

// The one-byte key of the scrambled texts. Writer and stub must agree on it,
// so this is its only definition. The scrambling only keeps the texts from
// being read at a glance; the block holds nothing secret (never a password).
inline constexpr uint8_t sfx_text_key = 0x5A;

// The field markers of the block, in the order they are written.
inline constexpr char sfx_signature[2] = {'T', 'V'};
enum : uint8_t {
  sfx_field_restore_structure = 2,
  sfx_field_extract_to = 3,
  sfx_field_auto_execute = 4,
  sfx_field_password_prompt = 7,
};

// A text field's length is one byte.
inline constexpr std::size_t sfx_text_limit = 255;

// The largest block: signature, both flags, both texts at their limit, length.
inline constexpr std::size_t sfx_block_limit = 2 + 1 + (2 + sfx_text_limit) * 2 + 1 + 2;

struct SfxSettings {
  std::optional<std::string> extract_to;    // default target directory
  std::optional<std::string> auto_execute;  // command, TAB, arguments
  bool restore_structure = false;
  bool password_prompt = false;

  bool operator==(const SfxSettings &) const = default;
};

// out[0] = text[0] - key, out[i] = text[i] - out[i-1] (modulo 256).
std::string scramble_sfx_text(std::string_view text, uint8_t key = sfx_text_key);
// The inverse: text[0] = out[0] + key, text[i] = out[i] + out[i-1].
std::string unscramble_sfx_text(std::string_view scrambled, uint8_t key = sfx_text_key);

// The block's bytes: "TV", the fields that are set in the order of the
// markers, and the 16-bit length of everything before it. A text longer than
// sfx_text_limit cannot be described; the caller refuses such settings first
// (here it is cut to the limit, so the block always stays readable).
std::vector<unsigned char> encode_sfx_settings(const SfxSettings &settings);

// Reads a block that fills `bytes` exactly (length field last). nullopt when
// the signature, a marker, a length or the length field does not fit.
std::optional<SfxSettings> decode_sfx_settings(const unsigned char *bytes, std::size_t size);

// Finds the block at the end of a self-extractor, given the file's last
// `size` bytes: the last two bytes give the block's length, the block must
// decode and must start right where a ZIP end record (with its comment) ends.
// nullopt when any of that fails: a file without block, such as an archive
// updated after it was built, or a damaged one.
std::optional<SfxSettings> find_sfx_settings(const unsigned char *tail, std::size_t size);

// How many bytes from the end of the file find_sfx_settings needs at most.
inline constexpr std::size_t sfx_tail_limit = sfx_block_limit + end_record_size + max_field_length;

}  // namespace common

// Writing, reading and finding the settings block of a self-extractor. Every
// read is bounds-checked: the block comes from a file that anyone may have
// changed, and a bad block only means "no settings".
#include "common/sfx_settings.h"

#include <algorithm>

#include "common/le_record.h"
#include "common/zip_format.h"

namespace common {
namespace {

// Text beyond sfx_text_limit is cut before scrambling. Scrambling maps byte for byte, so the
// one-byte length written next equals the kept length.
void append_text(std::vector<unsigned char> &out, uint8_t marker, const std::string &text) {
  std::string_view kept(text.data(), std::min(text.size(), sfx_text_limit));
  std::string scrambled = scramble_sfx_text(kept);
  out.push_back(marker);
  out.push_back(static_cast<unsigned char>(scrambled.size()));
  out.insert(out.end(), scrambled.begin(), scrambled.end());
}

}  // namespace

// Each output byte is the input byte minus the previous output byte, starting from key, with
// wrap-around mod 256. For example, with key 3, bytes 5 and 7 give 2, then 7-2=5.
std::string scramble_sfx_text(std::string_view text, uint8_t key) {
  std::string out(text.size(), '\0');
  uint8_t previous = key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    previous = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) - previous);
    out[i] = static_cast<char>(previous);
  }
  return out;
}

// Inverts scramble_sfx_text: each byte plus the previous scrambled byte, starting from key. For
// example, with key 3, bytes 2 and 5 give 2+3=5, then 5+2=7.
std::string unscramble_sfx_text(std::string_view scrambled, uint8_t key) {
  std::string out(scrambled.size(), '\0');
  uint8_t previous = key;
  for (std::size_t i = 0; i < scrambled.size(); ++i) {
    auto byte = static_cast<uint8_t>(scrambled[i]);
    out[i] = static_cast<char>(static_cast<uint8_t>(byte + previous));
    previous = byte;
  }
  return out;
}

// The block is the two signature bytes, then the fields, then a 16-bit little-endian count of
// every byte before the count. decode_sfx_settings rejects markers that do not rise, so this push
// order must follow ascending marker values.
std::vector<unsigned char> encode_sfx_settings(const SfxSettings &settings) {
  std::vector<unsigned char> out{static_cast<unsigned char>(sfx_signature[0]),
                                 static_cast<unsigned char>(sfx_signature[1])};
  if (settings.restore_structure) out.push_back(sfx_field_restore_structure);
  if (settings.extract_to) append_text(out, sfx_field_extract_to, *settings.extract_to);
  if (settings.auto_execute) append_text(out, sfx_field_auto_execute, *settings.auto_execute);
  if (settings.password_prompt) out.push_back(sfx_field_password_prompt);
  auto length = static_cast<uint16_t>(out.size());
  out.push_back(static_cast<unsigned char>(length));
  out.push_back(static_cast<unsigned char>(length >> 8));
  return out;
}

std::optional<SfxSettings> decode_sfx_settings(const unsigned char *bytes, std::size_t size) {
  // Four bytes is the smallest block: the signature plus the trailing count.
  if (size < 4 || size > sfx_block_limit) return std::nullopt;
  std::size_t body = size - 2;
  // The trailing count must equal exactly the bytes before it, or the block is rejected.
  if (load_le16(bytes + body) != body) return std::nullopt;
  if (bytes[0] != sfx_signature[0] || bytes[1] != sfx_signature[1]) return std::nullopt;
  SfxSettings settings;
  // Markers must come in the order they are written, each at most once.
  uint8_t last_marker = 0;
  std::size_t at = 2;
  while (at < body) {
    uint8_t marker = bytes[at++];
    // Because last_marker starts at 0, marker 0 is rejected, along with any repeated or
    // out-of-order marker.
    if (marker <= last_marker) return std::nullopt;
    last_marker = marker;
    switch (marker) {
      case sfx_field_restore_structure:
        settings.restore_structure = true;
        break;
      case sfx_field_password_prompt:
        settings.password_prompt = true;
        break;
      case sfx_field_extract_to:
      case sfx_field_auto_execute: {
        // A text field needs its length byte inside the body.
        if (at >= body) return std::nullopt;
        std::size_t n = bytes[at++];
        // Comparing n with the room left, rather than at + n with body, cannot overflow.
        if (n > body - at) return std::nullopt;
        std::string text = unscramble_sfx_text(std::string_view(reinterpret_cast<const char *>(bytes + at), n));
        (marker == sfx_field_extract_to ? settings.extract_to : settings.auto_execute) = std::move(text);
        at += n;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return settings;
}

std::optional<SfxSettings> find_sfx_settings(const unsigned char *tail, std::size_t size) {
  if (size < 2) return std::nullopt;
  // The last two bytes of the tail give the block length less its two-byte count. For example, a
  // count of 10 means a 12-byte block starting at size-12.
  std::size_t block = std::size_t{load_le16(tail + size - 2)} + 2;
  if (block > size || block > sfx_block_limit) return std::nullopt;
  std::size_t block_start = size - block;
  auto settings = decode_sfx_settings(tail + block_start, block);
  if (!settings) return std::nullopt;
  // The block belongs to the archive only when an end record ends right
  // before it; after an update without a new block, this no longer holds.
  if (block_start < end_record_size) return std::nullopt;
  // An end record's comment may be up to max_field_length bytes long, so the search goes back no
  // further than that from the latest start an end record could have.
  std::size_t lowest =
      block_start > end_record_size + max_field_length ? block_start - end_record_size - max_field_length : 0;
  for (std::size_t p = block_start - end_record_size + 1; p-- > lowest;) {
    if (load_le32(tail + p) != end_record_signature) continue;
    // The 16-bit value at offset 20 of the end record is its comment length. The record must end
    // exactly where the block begins.
    if (p + end_record_size + load_le16(tail + p + 20) == block_start) return settings;
  }
  return std::nullopt;
}

}  // namespace common

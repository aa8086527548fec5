// The facts of the ZIP format that both libraries read and write: record
// signatures and sizes, general purpose flag bits, method codes, versions,
// attribute bits and extra field identifiers. Everything that names a byte of
// the format is defined here once; the writers and readers take it from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Record signatures, as the little-endian value of their first four bytes.
inline constexpr uint32_t local_header_signature = 0x04034B50;     // "PK\3\4"
inline constexpr uint32_t central_header_signature = 0x02014B50;   // "PK\1\2"
inline constexpr uint32_t end_record_signature = 0x06054B50;       // "PK\5\6"
inline constexpr uint32_t data_descriptor_signature = 0x08074B50;  // "PK\7\8"
// The first four bytes of the first volume of a spanned set: the data
// descriptor's signature, which no archive otherwise starts with.
inline constexpr uint32_t spanning_signature = data_descriptor_signature;
// The ZIP64 end record and the locator that stands right before the end record.
inline constexpr uint32_t zip64_end_record_signature = 0x06064B50;   // "PK\6\6"
inline constexpr uint32_t zip64_end_locator_signature = 0x07064B50;  // "PK\6\7"

inline constexpr std::size_t signature_size = 4;

// Fixed parts of the records, signature included; names, extra fields and
// comments follow them.
inline constexpr std::size_t local_header_size = 30;
inline constexpr std::size_t central_header_size = 46;
inline constexpr std::size_t end_record_size = 22;
inline constexpr std::size_t data_descriptor_size = 16;
inline constexpr std::size_t zip64_end_record_size = 56;
inline constexpr std::size_t zip64_end_locator_size = 20;
// An entry written to memory: flags (low byte), method (low byte), CRC-32,
// compressed size and uncompressed size, then the entry's data.
inline constexpr std::size_t memory_image_header_size = 14;

// Names, extra fields and comments have 16-bit lengths; an archive without
// ZIP64 records counts at most this many entries.
inline constexpr std::size_t max_field_length = 0xFFFF;
inline constexpr std::size_t max_entries = 0xFFFF;
// The largest size or offset the 32-bit fields of the records hold (ZIP64
// records take over above it).
inline constexpr uint64_t max_offset = 0xFFFFFFFFull;

// General purpose flag bits.
inline constexpr uint16_t flag_encrypted = 0x0001;
// Bits 1 and 2 of a deflated entry: the effort it was made with.
inline constexpr uint16_t flag_deflate_maximum = 0x0002;
inline constexpr uint16_t flag_deflate_fast = 0x0004;
inline constexpr uint16_t flag_deflate_options = flag_deflate_maximum | flag_deflate_fast;
// Bits 1 and 2 of an imploded entry: an 8 KiB dictionary (7 low distance
// bits) instead of 4 KiB (6); literals coded with a tree and a minimum match
// of 3 instead of raw literals and 2.
inline constexpr uint16_t flag_implode_8k_dictionary = 0x0002;
inline constexpr uint16_t flag_implode_literal_tree = 0x0004;
// CRC-32 and sizes follow the data in a data descriptor; the local header may
// hold zeros for them.
inline constexpr uint16_t flag_data_descriptor = 0x0008;
// The name (and comment) are UTF-8.
inline constexpr uint16_t flag_utf8_name = 0x0800;

// Compression methods.
inline constexpr uint16_t method_stored = 0;
inline constexpr uint16_t method_shrunk = 1;
inline constexpr uint16_t method_reduced_1 = 2;  // reduced with factors 1 to 4: methods 2 to 5
inline constexpr uint16_t method_reduced_4 = 5;
inline constexpr uint16_t method_imploded = 6;
inline constexpr uint16_t method_deflated = 8;
inline constexpr uint16_t method_deflate64 = 9;
inline constexpr uint16_t method_bzip2 = 12;
inline constexpr uint16_t method_lzma = 14;
inline constexpr uint16_t method_zstandard = 93;
inline constexpr uint16_t method_xz = 95;
// An AES-encrypted entry; its extra block holds the real method.
inline constexpr uint16_t method_aes = 99;

// "Version made by": the low byte is the format version times ten, the high
// byte the host whose attributes the external attributes hold.
inline constexpr uint8_t host_dos = 0;
inline constexpr uint8_t host_unix = 3;
// Version 2.0 on host MS-DOS: what this system writes as "version made by".
inline constexpr uint16_t version_made_by_dos_20 = 20;
// "Version needed to extract", by what the entry uses.
inline constexpr uint16_t version_needed_stored = 10;
inline constexpr uint16_t version_needed_deflated = 20;
inline constexpr uint16_t version_needed_zip64 = 45;

// Internal attributes bit 0: the entry is text.
inline constexpr uint16_t internal_attribute_text = 0x0001;
// External attributes of an entry made on MS-DOS: the DOS attribute byte
// (read-only 0x01, hidden 0x02, system 0x04, archive 0x20, as the file
// attributes of the platform layer).
inline constexpr uint32_t external_volume_label = 0x08;
inline constexpr uint32_t external_directory = 0x10;

// Extra field blocks: a 16-bit identifier and a 16-bit data size, then the data.
inline constexpr std::size_t extra_block_header_size = 4;
inline constexpr uint16_t extra_zip64 = 0x0001;
inline constexpr uint16_t extra_ntfs_times = 0x000A;
inline constexpr uint16_t extra_extended_timestamp = 0x5455;  // "UT": Unix times in UTC
inline constexpr uint16_t extra_unicode_path = 0x7075;        // "up"
inline constexpr uint16_t extra_unix_owner = 0x7875;          // "ux": user and group ids
inline constexpr uint16_t extra_aes = 0x9901;

}  // namespace common

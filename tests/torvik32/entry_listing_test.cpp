// The EntryListed fields that are computed: the ratio (64-bit, empty and
// encrypted entries) and the method code.
#include <gtest/gtest.h>

#include "entry_listing.h"

namespace {

// One row per case: sizes and flags in, expected ratio out. Flag value 1 marks the rows the
// comments call encrypted.
struct RatioCase {
  uint32_t uncompressed, compressed;
  uint16_t flags;
  int ratio;
};

class ListingRatio : public testing::TestWithParam<RatioCase> {};

TEST_P(ListingRatio, IsComputedWithoutWrapping) {
  torvik32::ArchiveEntry e;
  e.uncompressed_size = GetParam().uncompressed;
  e.compressed_size = GetParam().compressed;
  e.flags = GetParam().flags;
  EXPECT_EQ(torvik32::listing_ratio(e), GetParam().ratio);
}

// The ratio is (uncompressed - compressed) * 100 / uncompressed, so 1000 and 250 give 750 * 100 /
// 1000 = 75. An empty entry gives 100, and growth goes negative: 100 to 150 gives -50. With flag
// 1, twelve bytes come off the compressed size first, so 262 counts as 250. Five encrypted bytes
// give 100.
INSTANTIATE_TEST_SUITE_P(Ratios, ListingRatio,
                         testing::Values(RatioCase{1000, 250, 0, 75}, RatioCase{0, 0, 0, 100},
                                         // Over 42 MB: c * 100 no longer fits 32 bits.
                                         RatioCase{100000000, 50000000, 0, 50},
                                         RatioCase{4000000000u, 4000000000u, 0, 0},
                                         RatioCase{1000, 262, 1, 75},  // 12 header bytes not counted
                                         RatioCase{1000, 5, 1, 100},   // encrypted, under 12 bytes
                                         RatioCase{100, 150, 0, -50}));

struct MethodCase {
  uint16_t method, flags;
  unsigned code;
};

class ListingMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(ListingMethod, MapsToItsCode) {
  torvik32::ArchiveEntry e;
  e.method = GetParam().method;
  e.flags = GetParam().flags;
  EXPECT_EQ(torvik32::listing_method(e), GetParam().code);
}

// The rows give method * 10 plus a digit taken from flag bits 1 and 2, so method 8 with flags 6
// gives 83. Methods 9 and 12 give 255.
INSTANTIATE_TEST_SUITE_P(Methods, ListingMethod,
                         testing::Values(MethodCase{0, 0, 0}, MethodCase{8, 0, 80}, MethodCase{8, 2, 81},
                                         MethodCase{8, 4, 82}, MethodCase{8, 6, 83}, MethodCase{1, 0, 10},
                                         MethodCase{6, 0, 60}, MethodCase{9, 0, 255}, MethodCase{12, 0, 255}));

// compose_entry_listed puts a folder's name in the fourth field and leaves the fifth empty; a
// file's name goes the other way.
TEST(EntryListed, FolderNameGoesToFieldFourAndFileNameToFieldFive) {
  common::MessageBuffer b;
  torvik32::ArchiveEntry dir;
  dir.internal_name = "a/b/";
  dir.external_attributes = 0x10;
  torvik32::compose_entry_listed(b, "C:\\x.zip", dir);
  // Only the first 21 characters are checked: the header, the archive path, the folder name and an
  // empty fifth field.
  EXPECT_EQ(std::string(b.c_str()).substr(0, 21), "0| 21|C:\\x.zip|a/b/||");
  torvik32::ArchiveEntry file;
  file.internal_name = "a/b.txt";
  file.crc32 = 0xAB;
  file.version_made_by = 0x031E;
  file.version_needed = 20;
  // The same buffer is reused. The full-string check below shows that the second call leaves
  // nothing of the first line behind.
  torvik32::compose_entry_listed(b, "C:\\x.zip", file);
  EXPECT_EQ(std::string(b.c_str()),
            "0| 21|C:\\x.zip||a/b.txt|0|0|100|1980-06-00|00:00:00|0|0|0|000000ab|1|79.8|2.0|");
}

}  // namespace

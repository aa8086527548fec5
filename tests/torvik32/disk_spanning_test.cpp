// Spanned archives written through the C API: image directories of given
// sizes, and sets written onto a removable drive whose disks the test changes
// from the callback, read back volume by volume.
#include <gtest/gtest.h>

#include <random>

#include "disk_spanning.h"
#include "platform/scripted_ui.h"
#include "platform/volumes.h"
#include "spanned_set.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// The same seed always gives the same bytes, so file contents can be recreated and compared after
// the run.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (auto &c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

class ImageSpanTest : public TorvikSandbox {
 protected:
  fs::path images() const { return work() / "images"; }
  // The archive name lies directly in images(); the volumes are expected in numbered folders
  // beneath it.
  std::string archive() const { return lib(images() / "set.zip"); }

  // The image volumes 001\set.zip, 002\set.zip, ... in order.
  std::vector<std::string> volumes() const {
    std::vector<std::string> out;
    // Collection stops at the first number with no set.zip, so a gap ends the list.
    for (unsigned n = 1;; ++n) {
      char folder[8];
      // %03u pads to three digits, giving 001 and 012; the 8-byte buffer holds up to seven digits
      // plus the terminator.
      std::snprintf(folder, sizeof folder, "%03u", n);
      fs::path path = images() / folder / "set.zip";
      if (!fs::exists(path)) break;
      out.push_back(read_host(path));
    }
    return out;
  }

  // Configures a spanned run that writes image directories, with paths not saved. first limits
  // volume one and other limits every later volume. The return value is Torvik()'s result, which
  // the tests compare with the number of files added.
  int32_t write_images(const std::string &include, uint32_t first, uint32_t other, int level = 0) {
    Torvik_ArchiveName(archive().c_str());
    Torvik_Include(include.c_str());
    Torvik_SaveStructure(0);
    Torvik_SetCompressionLevel(level);
    Torvik_Span(1);
    Torvik_SpanCreateImages(1);
    Torvik_SpanSizes(first, other);
    return Torvik();
  }

  // The volumes are joined into one archive, then read and turned into a name-to-bytes map. An
  // empty join fails with the reported error.
  std::map<std::string, std::string> read_back(const std::vector<std::string> &set) {
    std::string error;
    std::string joined = joined_archive(set, &error);
    EXPECT_FALSE(joined.empty()) << error;
    ReadArchive a = read_zip(joined);
    EXPECT_TRUE(a.ok) << a.error;
    return contents(a);
  }
};

// Three 1,000,000-byte random files at level 0 make more than 3,000,000 bytes. That exceeds two
// volumes of 1,457,664 (2,915,328 bytes) but fits in three.
TEST_F(ImageSpanTest, ThreeMegabytesGiveThreeVolumesNoneLargerThanItsSize) {
  const uint32_t size = 1457664;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 3; ++i) {
    std::string name = "part" + std::to_string(i) + ".bin";
    files[name] = random_bytes(1000000, 7 + i);
    make_file("src/" + name, files[name]);
  }
  EXPECT_EQ(write_images(lib(work() / "src") + "\\*.bin", size, size), 3);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  auto set = volumes();
  ASSERT_EQ(set.size(), 3u);
  for (const auto &v : set) EXPECT_LE(v.size(), size);
  // The first volume of a multi-volume set begins with the four bytes "PK\x07\x08".
  EXPECT_EQ(set[0].substr(0, 4), std::string("PK\x07\x08", 4));
  EXPECT_EQ(read_back(set), files);
  EXPECT_TRUE(texts_of(20).empty()) << "image directories are never prompted for";
  // A run that writes images leaves no label file, no archive at the plain name and nothing in the
  // temporary folder.
  EXPECT_FALSE(fs::exists(images() / ".volume_label"));
  EXPECT_FALSE(fs::exists(images() / "set.zip"));
  EXPECT_TRUE(temp_folder_empty());
}

// Many entries with long names in small volumes: central records and the end
// record move to the next image whole instead of passing its size.
struct SizeCase {
  // label names the instantiation; first and other are the volume limits; files entries are
  // written, starting at file_size bytes each.
  const char *label;
  uint32_t first, other;
  int files;
  std::size_t file_size;
};

class ImageSizes : public ImageSpanTest, public testing::WithParamInterface<SizeCase> {};

// Each file is 37 bytes longer than the one before, and the long names make the central directory
// span volumes. Volume one must respect first, and every later volume must respect other.
TEST_P(ImageSizes, EveryRecordStaysWithinItsVolume) {
  const SizeCase &c = GetParam();
  std::map<std::string, std::string> files;
  for (int i = 0; i < c.files; ++i) {
    std::string name = "a_rather_long_file_name_to_fill_the_central_directory_" + std::to_string(i) + ".dat";
    files[name] = random_bytes(c.file_size + static_cast<std::size_t>(i) * 37, 100 + i);
    make_file("src/" + name, files[name]);
  }
  Torvik_Comment("a comment that travels with the end record");
  EXPECT_EQ(write_images(lib(work() / "src") + "\\*.dat", c.first, c.other), c.files);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  auto set = volumes();
  ASSERT_GE(set.size(), 2u);
  EXPECT_LE(set[0].size(), c.first);
  for (std::size_t i = 1; i < set.size(); ++i) EXPECT_LE(set[i].size(), c.other) << "volume " << i + 1;
  // spanned_layout must accept where every record sits across the volumes before the contents are
  // compared.
  SpannedLayout layout = spanned_layout(set);
  ASSERT_TRUE(layout.ok) << layout.error;
  EXPECT_EQ(read_back(set), files);
}

// The lambda names each instantiation by its label, for example
// Sizes/ImageSizes.EveryRecordStaysWithinItsVolume/small_equal.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSizes,
    testing::Values(SizeCase{"small_equal", 3000, 3000, 40, 200}, SizeCase{"small_first", 300, 5000, 30, 900},
                    SizeCase{"odd_sizes", 4097, 1531, 25, 3000}, SizeCase{"blocks_larger_than_volumes", 20000, 9000, 6, 40000}),
    [](const auto &info) { return std::string(info.param.label); });

// A set that fits on one volume starts with "PKtV" instead, so the single local header sits at
// offset 4, right after that marker.
TEST_F(ImageSpanTest, ASetThatFitsOnOneVolumeBeginsWithTv) {
  make_file("src/a.txt", "small");
  EXPECT_EQ(write_images(lib(work() / "src") + "\\a.txt", 100000, 100000), 1);
  auto set = volumes();
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].substr(0, 4), "PKtV");
  ReadArchive a = read_zip(set[0]);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].offset, 4u);
  EXPECT_EQ(a.entries[0].data, "small");
}

TEST_F(ImageSpanTest, ALocalHeaderThatDoesNotFitMovesWholeToTheNextVolume) {
  // The first entry (30 + 5 + 100 bytes after the 4-byte signature) leaves 20
  // bytes on a 159-byte first volume: too few for the next local header.
  make_file("src/a.bin", random_bytes(100, 1));
  make_file("src/b.bin", random_bytes(100, 2));
  EXPECT_EQ(write_images(lib(work() / "src") + "\\*.bin", 159, 100000), 2);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  auto set = volumes();
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].size(), 4u + 30 + 5 + 100);
  SpannedLayout layout = spanned_layout(set);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_EQ(layout.local_headers.size(), 2u);
  // Each pair is a volume index and an offset: the first header is in volume 0 at 4, after the
  // marker, and the second is at the start of volume 1.
  EXPECT_EQ(layout.local_headers[0], std::make_pair(uint16_t{0}, uint32_t{4}));
  EXPECT_EQ(layout.local_headers[1], std::make_pair(uint16_t{1}, uint32_t{0}));
  EXPECT_EQ(set[1].substr(0, 4), "PK\x03\x04");
}

// 10,000 stored bytes plus headers exceed 1000 + 4000 + 4000 = 9000, so a fourth volume holds the
// rest. The first three are filled to the byte, which means the data is cut inside the entry.
TEST_F(ImageSpanTest, EntryDataContinuesOnTheNextVolumeFromTheByteThatDidNotFit) {
  std::string data = random_bytes(10000, 3);
  make_file("src/big.bin", data);
  EXPECT_EQ(write_images(lib(work() / "src") + "\\big.bin", 1000, 4000), 1);
  auto set = volumes();
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(set[0].size(), 1000u);
  EXPECT_EQ(set[1].size(), 4000u);
  EXPECT_EQ(set[2].size(), 4000u);
  EXPECT_EQ(read_back(set)["big.bin"], data);
}

// A 124-character name makes the local header alone 30 + 124 = 154 bytes, more than the 100-byte
// volumes can hold. The run must end with error 14 and still leave the temporary folder empty.
TEST_F(ImageSpanTest, ARecordLargerThanAnyVolumeIsADiskFullError) {
  make_file("src/" + std::string(120, 'n') + ".txt", "x");
  write_images(lib(work() / "src") + "\\*.txt", 100, 100);
  EXPECT_EQ(Torvik_GetLastError(), 14);
  EXPECT_TRUE(temp_folder_empty());
}

// A file already at the archive name is not overwritten, because the single volume goes to
// 001\set.zip.
TEST_F(ImageSpanTest, AnArchiveAtTheArchiveNameIsLeftAlone) {
  write_host(images() / "set.zip", "an unspanned archive of the user's");
  make_file("src/a.txt", "a");
  EXPECT_EQ(write_images(lib(work() / "src") + "\\a.txt", 5000, 5000), 1);
  EXPECT_EQ(read_host(images() / "set.zip"), "an unspanned archive of the user's");
  EXPECT_EQ(volumes().size(), 1u);
}

// 3000 stored bytes on 2000-byte volumes give two volumes, placed in base/001 and base/002. No
// work()/003 appears, so the 002 in the path is not counted as a volume number.
TEST_F(ImageSpanTest, AFolderOfTheArchivePathNamedLikeAnImageIsKept) {
  // "\002\" in the archive's own folder is not the image number.
  fs::path base = work() / "002" / "x";
  make_file("src/a.bin", random_bytes(3000, 4));
  Torvik_ArchiveName(lib(base / "set.zip").c_str());
  Torvik_Include((lib(work() / "src") + "\\a.bin").c_str());
  Torvik_SetCompressionLevel(0);
  Torvik_Span(1);
  Torvik_SpanCreateImages(1);
  Torvik_SpanSizes(2000, 2000);
  EXPECT_EQ(Torvik(), 1);
  EXPECT_TRUE(fs::exists(base / "001" / "set.zip"));
  EXPECT_TRUE(fs::exists(base / "002" / "set.zip"));
  EXPECT_FALSE(fs::exists(work() / "003"));
}

// The number goes in as a three-digit folder just before the file name, so 12 becomes 012. A 001
// folder already in the path stays where it is.
TEST(ImageVolumePath, NumberGoesBetweenFolderAndName) {
  EXPECT_EQ(torvik32::image_volume_path("D:\\Backup\\data.zip", 1), "D:\\Backup\\001\\data.zip");
  EXPECT_EQ(torvik32::image_volume_path("D:\\Backup\\data.zip", 12), "D:\\Backup\\012\\data.zip");
  EXPECT_EQ(torvik32::image_volume_path("D:\\001\\data.zip", 2), "D:\\001\\002\\data.zip");
}

// The flag picks the PK or TV prefix, and the number is padded to three digits.
TEST(VolumeLabel, TextFollowsTheCompatibilityFlag) {
  EXPECT_EQ(torvik32::volume_label_text(false, 1), "TVBACK# 001");
  EXPECT_EQ(torvik32::volume_label_text(true, 23), "PKBACK# 023");
}

}  // namespace

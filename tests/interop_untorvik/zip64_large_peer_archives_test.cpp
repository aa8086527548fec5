// Interop, slow: peers' archives of a 5 GiB file (sparse, so it costs no disk
// and little time to make; written at the peers' fastest Deflate level) and
// of more than 65,535 files, listed, tested and extracted through the C API.
// Sizes, counts and progress past 4 GiB must come through in full.
#include <gtest/gtest.h>

#include "peer_support.h"

namespace {

using namespace peer_support;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr uint64_t large_size = uint64_t{5} << 30;
// The CRC-32 of 5 GiB of zeros.
uint32_t zeros_crc() {
  std::vector<unsigned char> block(1 << 20, 0);
  uLong crc = crc32(0, nullptr, 0);
  for (uint64_t done = 0; done < large_size; done += block.size())
    crc = crc32(crc, block.data(), static_cast<uInt>(block.size()));
  return static_cast<uint32_t>(crc);
}

struct LargeCase {
  const char *label;
  const char *program;
  // Makes {archive} from the file big.bin in the working folder.
  std::string command;
};

void PrintTo(const LargeCase &c, std::ostream *os) { *os << c.label; }

constexpr const char *python_large_writer = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.write("big.bin")
    z.writestr("small.txt", "small")
)";

class PeerLargeFile : public testing::TestWithParam<LargeCase> {};

TEST_P(PeerLargeFile, A5GiBEntryIsListedTestedAndExtractedInFull) {
  const LargeCase &c = GetParam();
  if (sanitized) GTEST_SKIP() << "5 GiB of decoding is left to the release build";
  if (!have_program(c.program)) GTEST_SKIP() << c.program << " is not installed";
  PeerFolder dir("untorvik_large_");
  const fs::path work = dir / "work";
  fs::create_directories(work);
  std::ofstream(work / "big.bin").close();
  fs::resize_file(work / "big.bin", large_size);
  const fs::path archive = dir / "large.zip";
  std::string command = c.command;
  for (std::size_t at; (at = command.find("{archive}")) != std::string::npos;)
    command.replace(at, 9, quoted(archive));
  if (std::string(c.program) == "python3") {
    write_file(dir / "writer.py", python_large_writer);
    command = "python3 " + quoted(dir / "writer.py") + " " + quoted(archive);
  }
  ASSERT_EQ(shell("cd " + quoted(work) + " && (" + command + ") >/dev/null 2>&1"), 0) << command;
  fs::remove(work / "big.bin");

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_View(1);
  const int32_t listed_count = Untorvik();
  EXPECT_GE(listed_count, 1);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  bool big_listed = false;
  for (const auto &text : dir.texts(TORVIK_MSG_ENTRY_LISTED)) {
    auto f = split(text, '|');
    ASSERT_GE(f.size(), 12u);
    if (f[2] != "big.bin") continue;
    big_listed = true;
    EXPECT_EQ(f[3], std::to_string(large_size));
    char crc[9];
    std::snprintf(crc, sizeof crc, "%.8x", zeros_crc());
    EXPECT_EQ(f[11], crc);
  }
  EXPECT_TRUE(big_listed);

  dir.messages.clear();
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), listed_count);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  // The finished entry's message: size and bytes out in full.
  bool big_tested = false;
  for (const auto &text : dir.texts(TORVIK_MSG_ENTRY_TESTED)) {
    auto f = split(text, '|');
    ASSERT_GE(f.size(), 4u);
    if (f[1] != "big.bin") continue;
    big_tested = true;
    EXPECT_EQ(f[2], std::to_string(large_size));
    EXPECT_EQ(f[3], std::to_string(large_size));
  }
  EXPECT_TRUE(big_tested);

  dir.messages.clear();
  const fs::path out = dir / "out";
  fs::create_directories(out);
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_ExtractTo(out.string().c_str());
  Untorvik_Include("big.bin");
  EXPECT_EQ(Untorvik(), 1);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  ASSERT_TRUE(fs::exists(out / "big.bin"));
  EXPECT_EQ(fs::file_size(out / "big.bin"), large_size);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeerLargeFile,
    testing::Values(LargeCase{"python_deflated", "python3", ""},
                    LargeCase{"sevenzip_mx1", "7zz", "7zz a -tzip -mx=1 {archive} big.bin"},
                    // To a pipe: saturated local sizes, a ZIP64 block in the
                    // local record and a 24-byte data descriptor.
                    LargeCase{"bsdtar_to_a_pipe", "bsdtar",
                              "bsdtar -cf - --format zip --options zip:compression-level=1 big.bin | cat > {archive}"}),
    [](const auto &info) { return std::string(info.param.label); });

// More entries than a classic end record counts, written by the JDK.
TEST(PeerManyFiles, AJarOf70000FilesIsReadAsAll70000) {
  if (!have_program("jar")) GTEST_SKIP() << "jar is not installed";
  constexpr int count = 70000;
  PeerFolder dir("untorvik_jar_");
  const fs::path src = dir / "src";
  for (int folder = 0; folder < count / 1000; ++folder) {
    const fs::path sub = src / ("d" + std::to_string(folder));
    fs::create_directories(sub);
    for (int i = 0; i < 1000; ++i) {
      std::ofstream(sub / ("f" + std::to_string(i))) << folder * 1000 + i;
    }
  }
  const fs::path archive = dir / "many.jar";
  ASSERT_EQ(shell("cd " + quoted(src) + " && jar cfM0 " + quoted(archive) + " . >/dev/null 2>&1"), 0);
  // The folders are entries too.
  const int32_t entries = count + count / 1000;

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_View(1);
  EXPECT_EQ(Untorvik(), entries);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);

  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_Test(1);
  EXPECT_EQ(Untorvik(), entries);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);

  const fs::path out = dir / "out";
  fs::create_directories(out);
  Untorvik_ArchiveName(archive.string().c_str());
  Untorvik_ExtractTo(out.string().c_str());
  Untorvik_RestoreStructure(1);
  EXPECT_EQ(Untorvik(), count);
  EXPECT_EQ(Untorvik_GetLastError(), 0);
  EXPECT_EQ(Untorvik_GetLastWarning(), 0);
  EXPECT_EQ(read_file(out / "d69" / "f999"), "69999");
}

}  // namespace

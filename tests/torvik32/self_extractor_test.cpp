// WriteStub and WriteSettingsBlock on their own, and BuildSFX runs through the
// C API in a process that has no stub library within reach: the archive is
// then written without a stub, but with its settings block and ".EXE".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/sfx_settings.h"
#include "platform/library_loader.h"
#include "self_extractor.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Fixture for calling WriteStub and WriteSettingsBlock directly: each call writes into a fresh
// ArchiveOutput over a file in the working folder, and the test then reads the file's bytes back
// from the host.
class StubTest : public TorvikSandbox {
 protected:
  // The built stub library, copied under drive C: so that it can be named by
  // a library path.
  std::string stub_library() {
    fs::path copy = c_root() / "lib" / "libtorsfx32.so";
    fs::create_directories(copy.parent_path());
    // The copy overwrites any earlier one, so each test sees the freshly built library; lib() then
    // gives the copy's path in the form the library takes.
    fs::copy_file(fs::path(TORVIK_BINARY_DIR) / "lib" / "libtorsfx32.so", copy, fs::copy_options::overwrite_existing);
    return lib(copy);
  }

  // Runs `write` on a fresh output holding "AB" already; returns the file.
  template <typename Write>
  std::string written(Write write, uint64_t *offset = nullptr) {
    platform::File file;
    EXPECT_TRUE(platform::succeeded(file.open(lib(work() / "o.bin"), platform::OpenMode::create_read_write)));
    torvik32::ArchiveOutput output;
    output.attach(&file);
    write(output);
    // The offset is taken before the flush, and the flush must still succeed afterwards; for a
    // stub of N bytes, the copy test expects both the reported length and this offset to be N.
    if (offset) *offset = output.offset();
    EXPECT_TRUE(output.flush());
    file.close();
    return read_host(work() / "o.bin");
  }
};

// The stub program from the build tree must be larger than 65,536 bytes, so a copy that stopped
// after one 64 KiB pass would give a shorter length, offset or byte string than the stub file.
TEST_F(StubTest, StubOfMoreThan64KiBIsCopiedWhole) {
  std::string stub = read_host(fs::path(TORVIK_BINARY_DIR) / "bin" / "torsfx32_stub");
  ASSERT_GT(stub.size(), 65536u);
  std::string library = stub_library();
  uint32_t length = 0;
  uint64_t offset = 0;
  bool ok = false;
  std::string bytes = written([&](torvik32::ArchiveOutput &out) { ok = torvik32::WriteStub(out, length, library); },
                              &offset);
  EXPECT_TRUE(ok);
  EXPECT_EQ(length, stub.size());
  EXPECT_EQ(offset, stub.size());
  EXPECT_TRUE(bytes == stub);
}

// length starts at 7 and ok at true so the test can see WriteStub report failure and reset the
// length to 0 for a library path that does not exist, with nothing written to the output.
TEST_F(StubTest, MissingLibraryWritesNothing) {
  uint32_t length = 7;
  bool ok = true;
  std::string bytes = written(
      [&](torvik32::ArchiveOutput &out) { ok = torvik32::WriteStub(out, length, "C:\\nowhere\\torsfx32.dll"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(bytes.empty());
}

// For one state the exact bytes are checked: 5 fixed bytes, then the 9 scrambled bytes of
// "C:\TOOLS1" at offset 5, then a 16-bit little-endian 14 at offset 14, giving 5 + 9 + 2 = 16
// bytes.
TEST_F(StubTest, SettingsBlockCarriesTheSfxOptions) {
  TorvikState state;
  state.sfx_restore_structure = true;
  state.sfx_extract_to = "C:\\TOOLS1";
  std::string bytes = written([&](torvik32::ArchiveOutput &out) { torvik32::WriteSettingsBlock(out, state); });
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 5), std::string("TV\x02\x03\x09", 5));
  EXPECT_EQ(le16(bytes, 14), 14);
  EXPECT_EQ(common::unscramble_sfx_text(bytes.substr(5, 9)), "C:\\TOOLS1");

  // A default state writes just the 4 fixed bytes shown, with no option data after them.
  TorvikState none;
  EXPECT_EQ(written([&](torvik32::ArchiveOutput &out) { torvik32::WriteSettingsBlock(out, none); }),
            std::string("TV\x02\x00", 4));

  // These options are checked by decoding instead of by bytes: the tab inside the auto-execute
  // text must come back unchanged, and the extract folder and structure flag, never set, must stay
  // off.
  TorvikState all;
  all.sfx_auto_execute = "setup\t/q";
  all.sfx_auto_password_prompt = true;
  std::string block = written([&](torvik32::ArchiveOutput &out) { torvik32::WriteSettingsBlock(out, all); });
  auto settings = common::decode_sfx_settings(reinterpret_cast<const unsigned char *>(block.data()), block.size());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->auto_execute, "setup\t/q");
  EXPECT_FALSE(settings->extract_to);
  EXPECT_TRUE(settings->password_prompt);
  EXPECT_FALSE(settings->restore_structure);
}

class SfxRunWithoutStub : public TorvikSandbox {
 protected:
  void SetUp() override {
    TorvikSandbox::SetUp();
    // These runs rely on the stub library being out of reach of this test
    // program (it lies beside the shared libraries, not the programs).
    platform::LoadedLibrary probe;
    // A bare file name leaves the search to the loader; if that succeeds, BuildSFX could find a
    // stub as well, and the expectations below would not hold.
    if (platform::succeeded(probe.load("torsfx32.dll")))
      GTEST_SKIP() << "a stub library is installed where the loader finds it from this test program";
  }
};

// Through the C API, the name "setup" with no extension comes back as "setup.EXE". With no stub in
// front, the file begins with a local header signature, and find_sfx_settings must still locate
// the settings block inside it.
TEST_F(SfxRunWithoutStub, ArchiveGetsExeBlockAndNoStub) {
  make_file("a.txt", "alpha");
  Torvik_ArchiveName(lib(work() / "setup").c_str());
  Torvik_Include(lib(work() / "a.txt").c_str());
  Torvik_BuildSFX(1);
  Torvik_SFXRestoreStructure(1);
  Torvik_SFXExtractTo("C:\\TOOLS1");
  EXPECT_EQ(Torvik(), 1);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  ASSERT_TRUE(fs::exists(work() / "setup.EXE"));
  std::string bytes = read_host(work() / "setup.EXE");
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  ReadArchive a = read_zip(bytes);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].data, "alpha");
  auto settings = common::find_sfx_settings(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->restore_structure);
  EXPECT_EQ(settings->extract_to, "C:\\TOOLS1");
  // Without a stub the file is no program.
  struct stat info;
  ASSERT_EQ(stat((work() / "setup.EXE").c_str(), &info), 0);
  // None of the owner, group or other execute bits may be set on the result.
  EXPECT_EQ(info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH), 0u);
}

// Each text must fit a length byte. A 256-byte extract folder is refused with error 16 and no
// archive, and so is an auto-execute command and arguments of 200 and 56 bytes. 200 and 54 bytes
// pass and come back as 255, so the two parts are joined with one byte between them: 200 + 1 + 54.
TEST_F(SfxRunWithoutStub, SfxTextsLongerThanTheirLengthByteAreRefused) {
  make_file("a.txt", "alpha");
  for (int which = 0; which < 2; ++which) {
    Torvik_ArchiveName(lib(work() / "long.exe").c_str());
    Torvik_Include(lib(work() / "a.txt").c_str());
    Torvik_BuildSFX(1);
    if (which == 0) Torvik_SFXExtractTo(std::string(256, 'd').c_str());
    if (which == 1) Torvik_SFXAutoExecute(std::string(200, 'c').c_str(), std::string(56, 'a').c_str());
    Torvik();
    EXPECT_EQ(Torvik_GetLastError(), 16) << which;
    EXPECT_FALSE(fs::exists(work() / "long.exe"));
  }
  // 255 bytes still fit.
  Torvik_ArchiveName(lib(work() / "fits.exe").c_str());
  Torvik_Include(lib(work() / "a.txt").c_str());
  Torvik_BuildSFX(1);
  Torvik_SFXAutoExecute(std::string(200, 'c').c_str(), std::string(54, 'a').c_str());
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 0);
  std::string bytes = read_host(work() / "fits.exe");
  auto settings = common::find_sfx_settings(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->auto_execute->size(), 255u);
}

TEST_F(SfxRunWithoutStub, BuildSfxDropsAnOldPrefixAndUpdateKeepsIt) {
  make_file("a.txt", "alpha");
  make_file("b.txt", "beta");
  // An archive behind an old prefix that holds a signature itself.
  std::string prefix = std::string("old stub PK\x03\x04 code", 18);
  Torvik_ArchiveName(lib(work() / "plain.zip").c_str());
  Torvik_Include(lib(work() / "a.txt").c_str());
  ASSERT_EQ(Torvik(), 1);
  std::string plain = read_host(work() / "plain.zip");
  // The same archive behind the prefix, its two offsets counting the prefix.
  std::string fixed = prefix + plain;
  std::size_t end = fixed.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  // Writes v little-endian into four bytes of fixed.
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) fixed[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The end record's central-directory offset lies at +16, and the single central record's
  // local-header offset lies at +42; both are raised by the prefix's 18 bytes. Example: a central
  // directory at 40 in plain.zip sits at 58 in old.exe.
  uint32_t cd = le32(fixed, end + 16) + static_cast<uint32_t>(prefix.size());
  put32(end + 16, cd);
  put32(cd + 42, le32(fixed, cd + 42) + static_cast<uint32_t>(prefix.size()));
  write_host(work() / "old.exe", fixed);
  ASSERT_TRUE(read_zip(fixed).ok);

  // A plain update must keep the prefix byte for byte and add b.txt as a second entry.
  Torvik_ArchiveName(lib(work() / "old.exe").c_str());
  Torvik_Include(lib(work() / "b.txt").c_str());
  ASSERT_EQ(Torvik(), 1);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  std::string kept = read_host(work() / "old.exe");
  EXPECT_EQ(kept.substr(0, prefix.size()), prefix);
  ReadArchive updated = read_zip(kept);
  ASSERT_TRUE(updated.ok) << updated.error;
  EXPECT_EQ(updated.entries.size(), 2u);

  // A rebuild with BuildSFX on the same file leaves two entries, so b.txt is not added a second
  // time, and it writes a settings block even though no SFX option was set.
  Torvik_ArchiveName(lib(work() / "old.exe").c_str());
  Torvik_Include(lib(work() / "b.txt").c_str());
  Torvik_Overwrite(11);
  Torvik_BuildSFX(1);
  ASSERT_EQ(Torvik(), 1);
  ASSERT_EQ(Torvik_GetLastError(), 0);
  std::string rebuilt = read_host(work() / "old.exe");
  // No stub library here: the old prefix is gone and nothing replaces it.
  EXPECT_EQ(rebuilt.substr(0, 4), "PK\x03\x04");
  ReadArchive again = read_zip(rebuilt);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.entries.size(), 2u);
  EXPECT_TRUE(common::find_sfx_settings(reinterpret_cast<const unsigned char *>(rebuilt.data()), rebuilt.size()));
}

}  // namespace

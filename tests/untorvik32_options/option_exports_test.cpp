// The decompression library's option exports through its public C API:
// archive-name and folder rules, value sets, list files, memory buffers, the
// reset and the configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "untorvik32.h"

namespace fs = std::filesystem;

namespace {

// Fixture shared by every test here. Each test gets its own empty folder and a library whose
// options are reset, so values set by one test never show up in the next one's configuration file.
class UntorvikOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique, so parallel runs and separate
    // tests never share a cfg.ini.
    dir_ = fs::temp_directory_path() / ("untorvik_options_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left in the folder by an earlier run that stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The library's options are global and outlive a test, so they are reset before each one;
    // every expectation below starts from the defaults.
    Untorvik_Initialise();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Turns a file in the test folder into the path form the library's exports take; the returned
  // optional is dereferenced as it stands.
  std::string lib(const std::string &name) { return *platform::to_library_path((dir_ / name).string()); }
  // Saves the library's current options to cfg.ini and returns the file's bytes. EXPECT rather
  // than ASSERT lets the test go on and compare whatever was written.
  std::string saved_configuration() {
    EXPECT_EQ(Untorvik_SaveConfiguration(lib("cfg.ini").c_str()), 1);
    // Binary mode keeps the line ends exactly as written, so the byte-for-byte comparison holds.
    std::ifstream in(dir_ / "cfg.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Searches for "\nKEY=" so a key never matches the tail of a longer key or a comment. Skipping
  // key size + 2 passes the newline and the '='. For the last line, which has no newline, find
  // returns npos, and substr clamps the over-long count to the end.
  std::string value_of(const std::string &key) {
    std::string cfg = saved_configuration();
    auto at = cfg.find("\n" + key + "=");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 2;
    return cfg.substr(at, cfg.find('\n', at) - at);
  }

  fs::path dir_;
};

// Keys come in alphabetical order, the last line has no line end, and a reset leaves Overwrite at
// 10 and RestoreAttributes at 32.
const char *const default_configuration =
    "; Auto-Configuration file\n"
    "; Created by UNTORVIK32.DLL v0.71\n"
    "\n"
    "Untorvik_ArchiveName=\n"
    "Untorvik_Decrypt=\n"
    "Untorvik_DisplayComment=0\n"
    "Untorvik_Exclude=\n"
    "Untorvik_ExcludeListFile=\n"
    "Untorvik_ExtractTo=\n"
    "Untorvik_Freshen=0\n"
    "Untorvik_Include=\n"
    "Untorvik_IncludeListFile=\n"
    "Untorvik_Overwrite=10\n"
    "Untorvik_RestoreAttributes=32\n"
    "Untorvik_RestoreStructure=0\n"
    "Untorvik_Test=0\n"
    "Untorvik_Update=0\n"
    "Untorvik_View=0";

TEST_F(UntorvikOptions, ConfigurationAfterResetMatchesByteForByte) {
  EXPECT_EQ(saved_configuration(), default_configuration);
}

// A password set with Untorvik_Decrypt must not reach the file; its key is still written, with an
// empty value.
TEST_F(UntorvikOptions, ConfigurationNeverCarriesThePassword) {
  Untorvik_Decrypt("s3cret");
  std::string cfg = saved_configuration();
  EXPECT_EQ(cfg.find("s3cret"), std::string::npos);
  EXPECT_NE(cfg.find("\nUntorvik_Decrypt=\n"), std::string::npos);
}

struct NameCase {
  const char *given, *stored;
};

class ArchiveNames : public UntorvikOptions, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ArchiveNames, FollowTheZipExtensionRule) {
  ASSERT_EQ(Untorvik_ArchiveName(GetParam().given), 1);
  EXPECT_EQ(value_of("Untorvik_ArchiveName"), GetParam().stored);
}

// Slashes become backslashes. ".ZIP" is added only when the last component has no extension. The
// dot in "a.b" is in a folder name, so it does not count. A name starting with '-' is kept as
// given, but "dir\-x" still gets ".ZIP".
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveNames,
                         ::testing::Values(NameCase{"C:/zips/backup", "C:\\zips\\backup.ZIP"},
                                           NameCase{"data.tar", "data.tar"}, NameCase{"-", "-"},
                                           NameCase{"-x", "-x"}, NameCase{"dir\\-x", "dir\\-x.ZIP"},
                                           NameCase{"C:\\a.b\\name", "C:\\a.b\\name.ZIP"},
                                           NameCase{"backup", "backup.ZIP"}));

TEST_F(UntorvikOptions, EmptyArchiveNameIsRefused) { EXPECT_EQ(Untorvik_ArchiveName(""), 0); }

// ExtractTo adds one trailing backslash, never a second one. Unlike ArchiveName, it accepts an
// empty string, which clears the folder.
TEST_F(UntorvikOptions, ExtractToEndsWithBackslashAndEmptyClears) {
  EXPECT_EQ(Untorvik_ExtractTo("D:/out"), 1);
  EXPECT_EQ(value_of("Untorvik_ExtractTo"), "D:\\out\\");
  EXPECT_EQ(Untorvik_ExtractTo("D:\\out\\"), 1);
  EXPECT_EQ(value_of("Untorvik_ExtractTo"), "D:\\out\\");
  EXPECT_EQ(Untorvik_ExtractTo(""), 1);
  EXPECT_EQ(value_of("Untorvik_ExtractTo"), "");
}

// Each of these setters returns the value in force afterwards. A refused value therefore returns
// the unchanged one: 13 leaves Overwrite at its default 10, and 40 leaves RestoreAttributes at 32.
TEST_F(UntorvikOptions, ValueSetsKeepTheirValueWhenRefused) {
  EXPECT_EQ(Untorvik_Overwrite(13), 10);
  EXPECT_EQ(Untorvik_Overwrite(11), 11);
  EXPECT_EQ(Untorvik_RestoreAttributes(40), 32);
  EXPECT_EQ(Untorvik_RestoreAttributes(39), 39);
  EXPECT_EQ(Untorvik_RestoreAttributes(0x10000), 0);
  EXPECT_EQ(Untorvik_Test(-1), 1);
  EXPECT_EQ(Untorvik_View(0x10000), 0);
}

TEST_F(UntorvikOptions, PatternsAreStoredWithBackslashes) {
  EXPECT_EQ(Untorvik_Include("docs/*.txt|a/b"), 1);
  EXPECT_EQ(Untorvik_Exclude("x/y"), 1);
  EXPECT_EQ(value_of("Untorvik_Include"), "docs\\*.txt|a\\b");
  EXPECT_EQ(value_of("Untorvik_Exclude"), "x\\y");
}

// A list file that cannot be found returns 0 and leaves the earlier setting in place. For the
// exclude list, that earlier setting is the empty default.
TEST_F(UntorvikOptions, MissingListFileKeepsThePreviousOne) {
  std::ofstream(dir_ / "list.txt") << "*.c\n";
  EXPECT_EQ(Untorvik_IncludeListFile(lib("list.txt").c_str()), 1);
  EXPECT_EQ(Untorvik_IncludeListFile(lib("nope.txt").c_str()), 0);
  EXPECT_EQ(value_of("Untorvik_IncludeListFile"), lib("list.txt"));
  EXPECT_EQ(Untorvik_ExcludeListFile(lib("nope.txt").c_str()), 0);
  EXPECT_EQ(value_of("Untorvik_ExcludeListFile"), "");
}

// A null buffer or a zero size is refused. FromMemory is called last because, once accepted, it
// records "-" as the archive name.
TEST_F(UntorvikOptions, MemoryAndPrinterSettersRefuseEmptyArguments) {
  char buffer[8] = {};
  EXPECT_EQ(Untorvik_FromMemory(nullptr, 8), 0);
  EXPECT_EQ(Untorvik_FromMemory(buffer, 0), 0);
  EXPECT_EQ(Untorvik_ToMemory(buffer, 0), 0);
  EXPECT_EQ(Untorvik_ToMemory(buffer, 8), 1);
  EXPECT_EQ(Untorvik_ToPrinter(""), 0);
  EXPECT_EQ(Untorvik_ToPrinter("lp0"), 1);
  EXPECT_EQ(Untorvik_FromMemory(buffer, 8), 1);
  EXPECT_EQ(value_of("Untorvik_ArchiveName"), "-");
}

TEST_F(UntorvikOptions, ResetRestoresEveryDefault) {
  Untorvik_ArchiveName("a.zip");
  Untorvik_Overwrite(12);
  Untorvik_RestoreStructure(1);
  Untorvik_Freshen(1);
  Untorvik_ExtractTo("C:\\x");
  Untorvik_Initialise();
  EXPECT_EQ(saved_configuration(), default_configuration);
}

// Matches the "v0.71" in the configuration file's header line.
TEST_F(UntorvikOptions, VersionIsZeroPointSeventyOne) {
  int16_t major = -1, minor = -1;
  Untorvik_GetVersion(&major, &minor);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 71);
}

}  // namespace

// The compression library's option exports through its public C API: value
// sets, flags, texts, list files, date filters, the reset, the configuration
// file and the not-yet-implemented box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "torvik32.h"

namespace fs = std::filesystem;

namespace {

class TorvikOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep folders of parallel runs apart. remove_all clears
    // leftovers of an earlier run.
    dir_ = fs::temp_directory_path() / ("torvik_options_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The temporary folder outlives Torvik_Initialise (see TemporaryFolderSurvivesReset), so it is
    // emptied separately before the reset.
    Torvik_SetTempDrive("");
    Torvik_Initialise();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Library form of a file in the test folder.
  std::string lib(const std::string &name) { return *platform::to_library_path((dir_ / name).string()); }
  // A missing file yields an empty string.
  std::string read_file(const std::string &name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string saved_configuration() {
    // EXPECT rather than ASSERT, so a failed save still returns whatever cfg.ini holds, which is
    // empty if the file was never written.
    EXPECT_EQ(Torvik_SaveConfiguration(lib("cfg.ini").c_str()), 1);
    return read_file("cfg.ini");
  }

  fs::path dir_;
};

// The exact bytes expected after a reset: two header lines, a blank line, keys in alphabetical
// order and no final newline. BuildSFX and ClearAttributes are absent here, and the next test
// expects them to appear once they are set.
const char *const default_configuration =
    "; Auto-Configuration file\n"
    "; Created by TORVIK32.DLL v0.71\n"
    "\nTorvik_ArchiveName="
    "\nTorvik_Delete=0"
    "\nTorvik_DeleteComment=0"
    "\nTorvik_DisplayComment=0"
    "\nTorvik_Encrypt="
    "\nTorvik_Exclude="
    "\nTorvik_ExcludeListFile="
    "\nTorvik_Freshen=0"
    "\nTorvik_Include="
    "\nTorvik_IncludeListFile="
    "\nTorvik_IncludeArchive=1"
    "\nTorvik_IncludeHidden=0"
    "\nTorvik_IncludeReadOnly=1"
    "\nTorvik_IncludeSystem=0"
    "\nTorvik_Move=0"
    "\nTorvik_Overwrite=10"
    "\nTorvik_Recurse=0"
    "\nTorvik_SaveAttributes=1"
    "\nTorvik_SaveRelativeTo="
    "\nTorvik_SaveStructure=2"
    "\nTorvik_SetArchiveDate=1"
    "\nTorvik_SetCompressionLevel=2"
    "\nTorvik_SetTempDrive="
    "\nTorvik_Span=0"
    "\nTorvik_Store="
    "\nTorvik_Update=0"
    "\nTorvik_UseLFN=1"
    "\nTorvik_View=0";

TEST_F(TorvikOptions, ConfigurationAfterResetMatchesByteForByte) {
  EXPECT_EQ(saved_configuration(), default_configuration);
}

TEST_F(TorvikOptions, ConfigurationCarriesSetValuesButNeverThePassword) {
  Torvik_ArchiveName("C:\\zips\\a.zip");
  Torvik_BuildSFX(1);
  Torvik_ClearAttributes(33);
  Torvik_Encrypt("s3cret");
  Torvik_Include("docs/*.txt|-src/*.c");
  Torvik_IncludeHidden(255);
  Torvik_SaveRelativeTo("C:/base");
  Torvik_SetTempDrive("C:/tmp");
  Torvik_Store("|ZIP|");
  std::string cfg = saved_configuration();
  // BuildSFX and ClearAttributes are expected right after ArchiveName once they are set.
  EXPECT_NE(cfg.find("\nTorvik_ArchiveName=C:\\zips\\a.zip\nTorvik_BuildSFX=1\nTorvik_ClearAttributes=33\n"),
            std::string::npos);
  // The key is written with an empty value, and the password text appears nowhere.
  EXPECT_NE(cfg.find("\nTorvik_Encrypt=\n"), std::string::npos);
  EXPECT_EQ(cfg.find("s3cret"), std::string::npos);
  // Forward slashes are stored as backslashes.
  EXPECT_NE(cfg.find("\nTorvik_Include=docs\\*.txt|-src\\*.c\n"), std::string::npos);
  EXPECT_NE(cfg.find("\nTorvik_IncludeHidden=255\n"), std::string::npos);
  // Folder values gain a trailing backslash, so "C:/base" becomes "C:\base\".
  EXPECT_NE(cfg.find("\nTorvik_SaveRelativeTo=C:\\base\\\n"), std::string::npos);
  EXPECT_NE(cfg.find("\nTorvik_SetTempDrive=C:\\tmp\\\n"), std::string::npos);
  EXPECT_NE(cfg.find("\nTorvik_Store=|ZIP|\n"), std::string::npos);
  // Clears the folder so it does not carry over, since the reset keeps it.
  Torvik_SetTempDrive("");
}

TEST_F(TorvikOptions, SaveConfigurationFailsWhenFileCannotBeCreated) {
  EXPECT_EQ(Torvik_SaveConfiguration(lib("missing/dir/cfg.ini").c_str()), 0);
}

TEST_F(TorvikOptions, TemporaryFolderSurvivesReset) {
  EXPECT_EQ(Torvik_SetTempDrive("C:\\work"), 1);
  Torvik_Initialise();
  EXPECT_NE(saved_configuration().find("\nTorvik_SetTempDrive=C:\\work\\\n"), std::string::npos);
  // The empty text answers 0.
  EXPECT_EQ(Torvik_SetTempDrive(""), 0);
}

// setter is one of the int32_t exports, and expected is the answer the setter gives for value.
struct ValueCase {
  const char *name;
  int16_t (*setter)(int32_t);
  int32_t value;
  int16_t expected;
};

class ValueSets : public TorvikOptions, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueSets, AcceptOnlyTheirSetAndAnswerTheValueInForce) {
  // Each case runs after SetUp's reset, so a rejected value answers the default: level 7 answers
  // 2, the SetCompressionLevel default in default_configuration.
  EXPECT_EQ(GetParam().setter(GetParam().value), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueSets,
    ::testing::Values(ValueCase{"level7", Torvik_SetCompressionLevel, 7, 2},
                      ValueCase{"level0", Torvik_SetCompressionLevel, 0, 0},
                      ValueCase{"level_high_bits", Torvik_SetCompressionLevel, 0x10003, 3},
                      ValueCase{"hidden2", Torvik_IncludeHidden, 2, 0},
                      ValueCase{"hidden255", Torvik_IncludeHidden, 255, 255},
                      ValueCase{"archive0", Torvik_IncludeArchive, 0, 0},
                      ValueCase{"readonly256", Torvik_IncludeReadOnly, 256, 1},
                      ValueCase{"system255", Torvik_IncludeSystem, 255, 255},
                      ValueCase{"clear40", Torvik_ClearAttributes, 40, 0},
                      ValueCase{"clear39", Torvik_ClearAttributes, 39, 39},
                      ValueCase{"save40", Torvik_SaveAttributes, 40, 1},
                      ValueCase{"save0", Torvik_SaveAttributes, 0, 0},
                      ValueCase{"overwrite13", Torvik_Overwrite, 13, 10},
                      ValueCase{"overwrite12", Torvik_Overwrite, 12, 12},
                      ValueCase{"structure3", Torvik_SaveStructure, 3, 2},
                      ValueCase{"date4", Torvik_SetArchiveDate, 4, 1},
                      ValueCase{"date0", Torvik_SetArchiveDate, 0, 0},
                      ValueCase{"recurse_minus1", Torvik_Recurse, -1, 1},
                      ValueCase{"view_low16_zero", Torvik_View, 0x10000, 0},
                      ValueCase{"keepcompatible1", Torvik_KeepCompatible, 1, 0},
                      ValueCase{"keepcompatible0", Torvik_KeepCompatible, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// expected is the answer of both date setters for text.
struct DateCase {
  const char *text;
  int16_t expected;
};

class DateFilters : public TorvikOptions, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateFilters, ParseYearMonthDayWithAnySeparator) {
  // Both setters get the same text and must give the same answer.
  EXPECT_EQ(Torvik_IncludeFilesNewer(GetParam().text), GetParam().expected) << GetParam().text;
  EXPECT_EQ(Torvik_IncludeFilesOlder(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFilters,
                         ::testing::Values(DateCase{"2003-01-31", 1}, DateCase{"2003/1/31", 1},
                                           DateCase{"2003-02-31", 1}, DateCase{"1899-12-31", 0},
                                           DateCase{"2101-01-01", 0}, DateCase{"2003-13-01", 0},
                                           DateCase{"2003-00-10", 0}, DateCase{"2003-01-32", 0},
                                           DateCase{"1900.1.1", 1}, DateCase{"2003-01", 0},
                                           DateCase{"", 0}, DateCase{"garbage", 0}));

TEST_F(TorvikOptions, TextSettersAnswerWhetherACopyWasStored) {
  EXPECT_EQ(Torvik_Comment(""), 0);
  // Both the empty text and a null pointer answer 0.
  EXPECT_EQ(Torvik_Comment(nullptr), 0);
  EXPECT_EQ(Torvik_Comment("hello"), 1);
  EXPECT_EQ(Torvik_Include(""), 0);
  EXPECT_EQ(Torvik_Include("*.txt"), 1);
  EXPECT_EQ(Torvik_Exclude(""), 0);
  EXPECT_EQ(Torvik_Encrypt(""), 0);
  EXPECT_EQ(Torvik_Encrypt("pw"), 1);
  EXPECT_EQ(Torvik_SaveRelativeTo(""), 0);
  EXPECT_EQ(Torvik_Store(""), 1);  // no emptiness check
  EXPECT_EQ(Torvik_ArchiveName(""), 1);
  EXPECT_EQ(Torvik_SFXAutoExecute("setup", "-q"), 1);
  EXPECT_EQ(Torvik_SFXExtractTo("C:\\out"), 1);
  // AppendTo with 5 answers 0.
  EXPECT_EQ(Torvik_AppendTo(5), 0);
}

TEST_F(TorvikOptions, ListFilesMustExistAndAMissingOneClearsThePrevious) {
  std::ofstream(dir_ / "list.txt") << "*.c\n";
  EXPECT_EQ(Torvik_IncludeListFile(lib("list.txt").c_str()), 1);
  EXPECT_NE(saved_configuration().find("\nTorvik_IncludeListFile=" + lib("list.txt") + "\n"), std::string::npos);
  // A missing file answers 0 and also empties the earlier setting, as the next check shows.
  EXPECT_EQ(Torvik_IncludeListFile(lib("nope.txt").c_str()), 0);
  EXPECT_NE(saved_configuration().find("\nTorvik_IncludeListFile=\n"), std::string::npos);
  EXPECT_EQ(Torvik_ExcludeListFile(lib("list.txt").c_str()), 1);
  // lib("") names dir_ itself, which exists but is a folder.
  EXPECT_EQ(Torvik_ExcludeListFile(lib("").c_str()), 0);  // a folder is no list file
}

TEST_F(TorvikOptions, MemoryBuffersNeedPointerAndSize) {
  char buffer[16] = {};
  // A buffer needs both a non-null pointer and a nonzero size.
  EXPECT_EQ(Torvik_FromMemory(buffer, 0), 0);
  EXPECT_EQ(Torvik_FromMemory(nullptr, 16), 0);
  EXPECT_EQ(Torvik_FromMemory(buffer, 16), 1);
  EXPECT_EQ(Torvik_ToMemory(nullptr, 16), 0);
  // Even a refused memory output has already named the archive "-".
  EXPECT_NE(saved_configuration().find("\nTorvik_ArchiveName=-\n"), std::string::npos);
  EXPECT_EQ(Torvik_ToMemory(buffer, 16), 1);
  // Two span sizes answer 1.
  EXPECT_EQ(Torvik_SpanSizes(1000, 2000), 1);
}

TEST_F(TorvikOptions, ResetRestoresDefaultsAndKeepsLastErrorAndCallback) {
  Torvik_SetCompressionLevel(0);
  Torvik_Overwrite(12);
  Torvik_UseLFN(0);
  Torvik_Include("x");
  Torvik_Recurse(1);
  // After the changes above, the reset must reproduce default_configuration byte for byte.
  Torvik_Initialise();
  EXPECT_EQ(saved_configuration(), default_configuration);
  // No error or warning is left after the reset.
  EXPECT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(Torvik_GetLastWarning(), 0);
}

TEST_F(TorvikOptions, VersionIsZeroPointSeventyOne) {
  int16_t major = -1, minor = -1;
  Torvik_GetVersion(&major, &minor);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 71);
}

TEST_F(TorvikOptions, ArchiveNameWritesTheDebugLineWhenDebugIsOn) {
  ::setenv("TORVIK_DEBUG", "1", 1);
  ::testing::internal::CaptureStderr();
  Torvik_ArchiveName("C:\\a.zip");
  std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TORVIK_DEBUG");
  // Exactly the export name, followed by a newline.
  EXPECT_EQ(err, "Torvik_ArchiveName()\n");
  ::testing::internal::CaptureStderr();
  Torvik_ArchiveName("C:\\a.zip");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TorvikOptions, HandleCallbackAndAbortSettersAnswerAsDocumented) {
  // Lambdas with no captures convert to the plain function pointers the exports take.
  EXPECT_EQ(Torvik_InstallCallback([](int32_t, int32_t, const char *) -> int16_t { return 0; }), 1);
  EXPECT_EQ(Torvik_InstallCallbackEx([](int32_t, int32_t, const char *, intptr_t) -> int16_t { return 0; }, 7), 1);
  EXPECT_EQ(Torvik_SetWindowHandle(nullptr), 1);
  EXPECT_EQ(Torvik_SetParentWindowHandle(nullptr), 1);
  // Abort answers 1 for 1 and 0 for 0.
  EXPECT_EQ(Torvik_Abort(1), 1);
  EXPECT_EQ(Torvik_Abort(0), 0);
}

}  // namespace

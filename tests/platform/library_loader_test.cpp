// Tests of loading a library by file name and reading its resource through
// the exported lookup function.
#include <gtest/gtest.h>

#include <string>

#include "platform/library_loader.h"
#include "platform_sandbox.h"

namespace platform_test {
namespace {

using platform::LoadedLibrary;
using platform::Status;

// The test library is built next to this program as libtorsfx_test.so.
TEST(LibraryLoader, FindsAWindowsStyleNameAsAHostLibrary) {
  // The name carries a .dll ending and no folder, yet it loads the host library built beside the
  // test program, and the resource read below proves it is that library.
  LoadedLibrary library;
  ASSERT_EQ(library.load("torsfx_test.dll"), Status::ok);
  EXPECT_TRUE(library.is_loaded());
  const void *bytes = nullptr;
  uint32_t size = 0;
  // The outputs are filled through the reference arguments, and the string is built from size
  // rather than read up to a terminator, so exactly the 17 bytes of the resource are compared.
  ASSERT_EQ(library.find_resource("SFXdos16", "TEXT", bytes, size), Status::ok);
  EXPECT_EQ(std::string(static_cast<const char *>(bytes), size), "MZ stub for tests");
}

TEST(LibraryLoader, MissingResourceLeavesTheOutputsAlone) {
  LoadedLibrary library;
  // The same name in upper case still loads, so matching the file name ignores letter case.
  ASSERT_EQ(library.load("TORSFX_TEST.DLL"), Status::ok);
  // A non-null pointer and 99 serve as sentinels, so the checks below can see whether a failed
  // lookup wrote either output.
  const void *bytes = &library;
  uint32_t size = 99;
  EXPECT_EQ(library.find_resource("SFXdos16", "BINARY", bytes, size), Status::not_found);
  EXPECT_EQ(library.find_resource("other", "TEXT", bytes, size), Status::not_found);
  EXPECT_EQ(bytes, &library);
  EXPECT_EQ(size, 99u);
}

TEST(LibraryLoader, MissingLibraryIsNotFound) {
  LoadedLibrary library;
  EXPECT_EQ(library.load("no_such_library_anywhere.dll"), Status::not_found);
  EXPECT_FALSE(library.is_loaded());
  // An empty name is refused as an invalid argument rather than not found; neither failed load
  // leaves a library open, so the lookup below reports not_open.
  EXPECT_EQ(library.load(""), Status::invalid_argument);
  const void *bytes = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(library.find_resource("SFXdos16", "TEXT", bytes, size), Status::not_open);
}

TEST(LibraryLoader, LibraryWithoutLookupFunctionHasNoResources) {
  LoadedLibrary library;
  // A host library without the lookup function still loads, and asking it for a resource gives
  // not_found rather than an error.
  ASSERT_EQ(library.load("libm.so.6"), Status::ok);
  const void *bytes = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(library.find_resource("SFXdos16", "TEXT", bytes, size), Status::not_found);
}

TEST(LibraryLoader, UnloadAndMoveReleaseTheLibrary) {
  LoadedLibrary first;
  ASSERT_EQ(first.load("torsfx_test.dll"), Status::ok);
  // The move leaves first unloaded, so only second owns the library and only its unload releases
  // it.
  LoadedLibrary second = std::move(first);
  EXPECT_FALSE(first.is_loaded());
  EXPECT_TRUE(second.is_loaded());
  second.unload();
  EXPECT_FALSE(second.is_loaded());
}

using LibraryPath = Sandbox;

TEST_F(LibraryPath, LibraryGivenByPathIsLoadedFromThatPath) {
  fs::path built = fs::path(TORVIK_BINARY_DIR) / "bin" / "libtorsfx_test.so";
  ASSERT_TRUE(fs::exists(built));
  fs::create_directories(c_root() / "Stubs");
  fs::copy_file(built, c_root() / "Stubs" / "sfx.dll");
  LoadedLibrary library;
  // The drive, folder and file name are all spelled in another case than on disk, and still
  // resolve to Stubs/sfx.dll below the sandbox C root.
  ASSERT_EQ(library.load("C:\\stubs\\SFX.DLL"), Status::ok);
  const void *bytes = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(library.find_resource("SFXdos16", "TEXT", bytes, size), Status::ok);
  // A failed load also gives up the library loaded before it, as is_loaded shows.
  EXPECT_EQ(library.load("C:\\stubs\\none.dll"), Status::not_found);
  EXPECT_FALSE(library.is_loaded());
}

}  // namespace
}  // namespace platform_test

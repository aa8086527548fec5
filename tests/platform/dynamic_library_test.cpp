// Tests of binding a library by name at run time: opening by path, looking
// up exported functions, and what a missing library or function gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dynamic_library.h"
#include "platform/library_loader.h"

namespace {

using platform::DynamicLibrary;

// The test resource library, built next to this program.
const std::string test_library = std::string(TORVIK_BINARY_DIR) + "/bin/libtorsfx_test.so";

TEST(DynamicLibrary, FindsTheFunctionsALibraryExportsAndNoOthers) {
  DynamicLibrary library;
  ASSERT_TRUE(library.open(test_library));
  EXPECT_TRUE(library.is_open());
  auto lookup = reinterpret_cast<platform::ResourceLookup>(library.function(platform::resource_lookup_symbol));
  ASSERT_NE(lookup, nullptr);
  uint32_t size = 0;
  const void *bytes = lookup("SFXdos16", "TEXT", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(bytes), size), "MZ stub for tests");
  EXPECT_EQ(library.function("no_such_function_here"), nullptr);
}

TEST(DynamicLibrary, AMissingLibraryDoesNotOpenAndFindsNothing) {
  DynamicLibrary library;
  EXPECT_FALSE(library.open("/nonexistent/libtorvik32.so"));
  EXPECT_FALSE(library.open("libno_such_library_anywhere.so.0"));
  EXPECT_FALSE(library.is_open());
  EXPECT_EQ(library.function(platform::resource_lookup_symbol), nullptr);
}

TEST(DynamicLibrary, ClosingOrMovingAwayLeavesNothingToFind) {
  DynamicLibrary library;
  ASSERT_TRUE(library.open(test_library));
  DynamicLibrary moved = std::move(library);
  EXPECT_FALSE(library.is_open());
  EXPECT_EQ(library.function(platform::resource_lookup_symbol), nullptr);
  EXPECT_NE(moved.function(platform::resource_lookup_symbol), nullptr);
  moved.close();
  EXPECT_FALSE(moved.is_open());
  EXPECT_EQ(moved.function(platform::resource_lookup_symbol), nullptr);
}

}  // namespace

// The stub library's lookup function: the stub's bytes under the resource
// name and type in any letter case, and nothing under any other.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/library_loader.h"

namespace {

// One lookup case: the resource name and type passed to the library, and whether the lookup must
// return bytes.
struct ResourceCase {
  const char *name;
  const char *type;
  bool found;
};

// gtest prints a failing parameter through this function, as name/type.
void PrintTo(const ResourceCase &c, std::ostream *out) { *out << c.name << "/" << c.type; }

class StubResource : public testing::TestWithParam<ResourceCase> {};

// Each case loads the built library afresh and finds the lookup function by its symbol before
// calling it with the case's strings.
TEST_P(StubResource, IsFoundByNameAndTypeInAnyLetterCase) {
  platform::DynamicLibrary library;
  ASSERT_TRUE(library.open(std::string(TORVIK_BINARY_DIR) + "/lib/libtorsfx32.so"));
  auto lookup = reinterpret_cast<platform::ResourceLookup>(library.function(platform::resource_lookup_symbol));
  ASSERT_NE(lookup, nullptr);
  uint32_t size = 0;
  // size is only checked when the case expects bytes; for the other cases only the null result is
  // compared.
  const void *bytes = lookup(GetParam().name, GetParam().type, &size);
  EXPECT_EQ(bytes != nullptr, GetParam().found);
  if (GetParam().found) {
    // The returned block must be the whole stub, the same number of bytes as the stub binary on
    // disk.
    EXPECT_EQ(size, std::filesystem::file_size(std::string(TORVIK_BINARY_DIR) + "/bin/torsfx32_stub"));
  }
}

// Only letter case may differ from SFXdos16/TEXT. A shorter or longer name, a longer type, or an
// empty name or type all miss.
INSTANTIATE_TEST_SUITE_P(Cases, StubResource,
                         testing::Values(ResourceCase{"SFXdos16", "TEXT", true},
                                         ResourceCase{"sfxdos16", "text", true},
                                         ResourceCase{"SFXDOS16", "Text", true},
                                         ResourceCase{"SFXdos1", "TEXT", false},
                                         ResourceCase{"SFXdos16x", "TEXT", false},
                                         ResourceCase{"SFXdos16", "TEXTS", false},
                                         ResourceCase{"SFXdos16", "", false},
                                         ResourceCase{"", "TEXT", false}));

}  // namespace

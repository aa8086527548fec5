// Black-box checks of the legacy-method fixtures: archives of shrunk and
// imploded entries made by the test encoders are extracted by 7-Zip, and by
// the library, and both must give back the original files. This guards
// against an encoder and a decoder that share one misreading of the format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "implode_encoder.h"
#include "legacy_test_data.h"
#include "shrink_encoder.h"
#include "untorvik32.h"
#include "zip_fixture.h"

namespace legacy_test {
namespace {

namespace fs = std::filesystem;
using untorvik_test::TestEntry;

bool have_7zz() { return std::system("command -v 7zz >/dev/null 2>&1") == 0; }

std::string as_string(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Fixture {
  std::string name;
  Bytes data;
};

std::vector<Fixture> fixture_data() {
  return {{"one.txt", bytes_of("x")},
          {"short.txt", bytes_of("an entry from a bulletin board system")},
          {"text.txt", text_like(400000, 11)},
          {"random.bin", random_bytes(70000, 12)},
          {"runs.bin", runs(200000, 13)},
          {"empty.txt", {}}};
}

TestEntry shrunk_entry(const std::string &name, const Bytes &data, const ShrinkOptions &options) {
  TestEntry e;
  e.name = name;
  e.data = as_string(data);
  e.method = 1;
  e.version_needed = 10;
  e.raw_data = as_string(shrink(data, options).data);
  return e;
}

TestEntry imploded_entry(const std::string &name, const Bytes &data, const ImplodeOptions &options) {
  TestEntry e;
  e.name = name;
  e.data = as_string(data);
  e.method = 6;
  e.flags = implode_flags(options);
  e.version_needed = 10;
  e.raw_data = as_string(implode(data, options));
  return e;
}

class LegacyPeerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_7zz()) GTEST_SKIP() << "7zz is not installed";
  }

  // Writes the archive, extracts it with 7zz and with the library, and
  // compares every entry's file with its data.
  void check_both_extract(const std::vector<TestEntry> &entries) {
    const fs::path archive = dir / "legacy.zip";
    untorvik_test::write_file(archive, untorvik_test::build_zip(entries));
    const fs::path peer_out = dir / "peer";
    const std::string command = "7zz x -y -bd '-o" + peer_out.string() + "' '" + archive.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path ours = dir / "ours";
    fs::create_directories(ours);
    Untorvik_Initialise();
    Untorvik_ArchiveName(archive.c_str());
    Untorvik_ExtractTo(ours.c_str());
    EXPECT_EQ(Untorvik(), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(Untorvik_GetLastWarning(), 0);
    EXPECT_EQ(Untorvik_GetLastError(), 0);
    for (const TestEntry &e : entries) {
      EXPECT_EQ(untorvik_test::read_file(peer_out / e.name), e.data) << "7zz: " << e.name;
      EXPECT_EQ(untorvik_test::read_file(ours / e.name), e.data) << "untorvik: " << e.name;
    }
  }

  untorvik_test::TempFolder dir;
};

TEST_F(LegacyPeerTest, ShrunkEntriesExtractWithThePeer) {
  std::vector<TestEntry> entries;
  for (const Fixture &f : fixture_data()) {
    entries.push_back(shrunk_entry("plain-" + f.name, f.data, {}));
    entries.push_back(shrunk_entry("clears-" + f.name, f.data, {true, 250}));
  }
  entries.push_back(shrunk_entry("no-clear.txt", text_like(200000, 14), {false, 0}));
  // The fixtures must reach 13-bit codes and partial clears.
  const Shrunk text = shrink(fixture_data()[2].data);
  ASSERT_EQ(text.last_code_size, 13u);
  ASSERT_GE(text.partial_clears, 1u);
  ASSERT_GE(shrink(fixture_data()[2].data, {true, 250}).partial_clears, 100u);
  check_both_extract(entries);
}

TEST_F(LegacyPeerTest, ImplodedEntriesOfBothDictionariesWithAndWithoutLiteralTreeExtractWithThePeer) {
  std::vector<TestEntry> entries;
  for (bool dictionary_8k : {false, true}) {
    for (bool literal_tree : {false, true}) {
      const ImplodeOptions options{dictionary_8k, literal_tree};
      const std::string prefix =
          std::string(dictionary_8k ? "8k" : "4k") + (literal_tree ? "-tree-" : "-raw-");
      for (const Fixture &f : fixture_data()) entries.push_back(imploded_entry(prefix + f.name, f.data, options));
    }
  }
  check_both_extract(entries);
}

TEST_F(LegacyPeerTest, ImplodedMatchesBeforeTheDataAndOfTheLongestLengthExtractWithThePeer) {
  std::vector<TestEntry> entries;
  for (bool literal_tree : {false, true}) {
    const ImplodeOptions options{true, literal_tree};
    const unsigned longest = maximum_match(options);
    // A first match reaching before the data gives zeros; then a literal and
    // the longest match; then one of length code 63 with no extra value.
    const std::vector<ImplodeToken> tokens = {{false, 0, 4, 100},
                                              {true, 'q', 0, 0},
                                              {false, 0, longest, 1},
                                              {false, 0, minimum_match(options) + 63, 2}};
    std::string data(4, '\0');
    data += std::string(1 + longest + minimum_match(options) + 63, 'q');
    TestEntry e;
    e.name = literal_tree ? "tokens-tree.bin" : "tokens-raw.bin";
    e.data = data;
    e.method = 6;
    e.flags = implode_flags(options);
    e.version_needed = 10;
    e.raw_data = as_string(implode_tokens(tokens, options));
    entries.push_back(e);
  }
  check_both_extract(entries);
}

}  // namespace
}  // namespace legacy_test

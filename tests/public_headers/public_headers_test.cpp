// The named values of the public headers keep the numbers that callers have
// always passed and received: message kinds, replies, modes, levels, error and
// warning codes. The numbers below are those of the libraries' documentation,
// written out here rather than taken from the headers, so that renumbering a
// name (or adding one without a row here) shows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "public_values.h"

namespace {

// Returns a function-local static map, built once on first use and kept until program exit, so
// callers hold a reference rather than a copy. Keys are unique, so a name written twice below
// would keep only one number and no failure would show.
const std::map<std::string, long> &documented_numbers() {
  // The values are long so that the negative results, -1 and -2, fit alongside the
  // unsigned-looking codes up to 255.
  static const std::map<std::string, long> numbers{
    {"TORVIK_LIBRARY_COMPRESSION", 0},
    {"TORVIK_LIBRARY_DECOMPRESSION", 1},
    {"TORVIK_MSG_DIRECTORY_SCAN", 10},
    {"TORVIK_MSG_ARCHIVE_COMMENT", 11},
    {"TORVIK_MSG_ENTRY_PROGRESS", 12},
    {"TORVIK_MSG_ENTRY_DONE", 13},
    {"TORVIK_MSG_EXTRACT_PROGRESS", 14},
    {"TORVIK_MSG_ENTRY_EXTRACTED", 15},
    {"TORVIK_MSG_TEST_PROGRESS", 16},
    {"TORVIK_MSG_ENTRY_TESTED", 17},
    {"TORVIK_MSG_ENTRY_DELETING", 18},
    {"TORVIK_MSG_ENTRY_DELETED", 19},
    {"TORVIK_MSG_DISK_CHANGE", 20},
    {"TORVIK_MSG_ENTRY_LISTED", 21},
    {"TORVIK_MSG_ERROR_REPORT", 22},
    {"TORVIK_MSG_WARNING_REPORT", 23},
    {"TORVIK_MSG_OVERWRITE_PROMPT", 24},
    {"TORVIK_MSG_ARCHIVE_REPLACING", 25},
    {"TORVIK_MSG_ARCHIVE_REPLACED", 26},
    {"TORVIK_REPLY_CONTINUE", 0},
    {"TORVIK_REPLY_ABORT", 255},
    {"TORVIK_ANSWER_REPLACE", 0},
    {"TORVIK_ANSWER_REPLACE_ALL", 1},
    {"TORVIK_ANSWER_KEEP", 2},
    {"TORVIK_ANSWER_KEEP_ALL", 3},
    {"TORVIK_OVERWRITE_ASK", 10},
    {"TORVIK_OVERWRITE_ALWAYS", 11},
    {"TORVIK_OVERWRITE_NEVER", 12},
    {"TORVIK_ERROR_ABORTED", 255},
    {"TORVIK_ATTRIBUTE_READ_ONLY", 1},
    {"TORVIK_ATTRIBUTE_HIDDEN", 2},
    {"TORVIK_ATTRIBUTE_SYSTEM", 4},
    {"TORVIK_ATTRIBUTE_DIRECTORY", 16},
    {"TORVIK_ATTRIBUTE_ARCHIVE", 32},
    {"TORVIK_LISTED_STORED", 0},
    {"TORVIK_LISTED_SHRUNK", 10},
    {"TORVIK_LISTED_IMPLODED", 60},
    {"TORVIK_LISTED_DEFLATED_NORMAL", 80},
    {"TORVIK_LISTED_DEFLATED_MAXIMUM", 81},
    {"TORVIK_LISTED_DEFLATED_FAST", 82},
    {"TORVIK_LISTED_DEFLATED_SUPERFAST", 83},
    {"TORVIK_LISTED_UNKNOWN", 255},
    {"TORVIK_VERSION_MAJOR", 0},
    {"TORVIK_VERSION_MINOR", 71},
    {"TORVIK_ERROR_CANNOT_CREATE", 1},
    {"TORVIK_ERROR_BAD_ARCHIVE", 2},
    {"TORVIK_ERROR_OUT_OF_MEMORY", 4},
    {"TORVIK_ERROR_INTERNAL", 5},
    {"TORVIK_ERROR_NOTHING_TO_DO", 12},
    {"TORVIK_ERROR_NO_ENTRIES", 13},
    {"TORVIK_ERROR_DISK_FULL", 14},
    {"TORVIK_ERROR_READ_ONLY", 15},
    {"TORVIK_ERROR_ILLEGAL_COMBINATION", 16},
    {"TORVIK_ERROR_TOO_MANY_FILES", 17},
    {"TORVIK_ERROR_TEMP_UNREADABLE", 18},
    {"TORVIK_ERROR_NOT_REMOVABLE", 27},
    {"TORVIK_ERROR_LEFT_AS_IS", 50},
    {"TORVIK_WARNING_CANNOT_OPEN", 2},
    {"TORVIK_LEVEL_STORE", 0},
    {"TORVIK_LEVEL_FAST", 1},
    {"TORVIK_LEVEL_NORMAL", 2},
    {"TORVIK_LEVEL_MAXIMUM", 3},
    {"TORVIK_FILTER_EXCLUDE", 0},
    {"TORVIK_FILTER_ANY", 1},
    {"TORVIK_FILTER_ONLY", 255},
    {"TORVIK_STRUCTURE_NAME_ONLY", 0},
    {"TORVIK_STRUCTURE_RELATIVE", 1},
    {"TORVIK_STRUCTURE_FULL", 2},
    {"TORVIK_ARCHIVE_DATE_KEEP", 0},
    {"TORVIK_ARCHIVE_DATE_WRITTEN", 1},
    {"TORVIK_ARCHIVE_DATE_OLDEST", 2},
    {"TORVIK_ARCHIVE_DATE_NEWEST", 3},
    {"TORVIK_THREADS_DEFAULT", 0},
    {"TORVIK_THREADS_MAX", 64},
    {"TORVIK_RESULT_NO_ARCHIVE", -1},
    {"UNTORVIK_VERSION_MAJOR", 0},
    {"UNTORVIK_VERSION_MINOR", 71},
    {"UNTORVIK_ERROR_NO_END_RECORD", 2},
    {"UNTORVIK_ERROR_NO_CENTRAL_DIRECTORY", 3},
    {"UNTORVIK_ERROR_OUT_OF_MEMORY", 4},
    {"UNTORVIK_ERROR_ARCHIVE_MISSING", 9},
    {"UNTORVIK_ERROR_CANNOT_OPEN", 10},
    {"UNTORVIK_ERROR_NOTHING_DONE", 11},
    {"UNTORVIK_ERROR_WRITE_FAILED", 50},
    {"UNTORVIK_ERROR_SHORT_READ", 51},
    {"UNTORVIK_ERROR_ZIP64_END_RECORD", 52},
    {"UNTORVIK_ERROR_ABORTED", 255},
    {"UNTORVIK_WARNING_BAD_LEGACY_DATA", 1},
    {"UNTORVIK_WARNING_DATA_LEFT", 2},
    {"UNTORVIK_WARNING_CANNOT_CREATE", 9},
    {"UNTORVIK_WARNING_INVALID_NAME", 10},
    {"UNTORVIK_WARNING_UNKNOWN_METHOD", 11},
    {"UNTORVIK_WARNING_NO_PASSWORD", 12},
    {"UNTORVIK_WARNING_LOCAL_HEADER", 13},
    {"UNTORVIK_WARNING_WRONG_PASSWORD", 14},
    {"UNTORVIK_WARNING_BAD_CRC", 15},
    {"UNTORVIK_WARNING_INVALID_ENTRY", 19},
    {"UNTORVIK_WARNING_BAD_DEFLATE", 21},
    {"UNTORVIK_WARNING_LATER_VERSION", 24},
    {"UNTORVIK_WARNING_TEST_ERRORS", 26},
    {"UNTORVIK_WARNING_ENTRY_COUNT", 27},
    {"UNTORVIK_WARNING_ZIP64_EXTRA", 28},
    {"UNTORVIK_WARNING_SHORT_COMMENT", 100},
    {"UNTORVIK_RESULT_NO_ARCHIVE", -1},
    {"UNTORVIK_RESULT_NO_MESSAGE_BUFFER", -2},
  };
  // The reference stays valid for the whole test run because the map is static.
  return numbers;
}

TEST(PublicHeaders, EveryNameHasItsDocumentedNumber) {
  // Stops the test at once when the generated table is empty, so an empty table fails with one
  // clear message rather than one "is gone" failure per documented name.
  ASSERT_GT(public_value_count, 0);
  // Collects every name the header table lists, with its value; it serves both the duplicate check
  // and the final reverse check.
  std::map<std::string, long> seen;
  for (int i = 0; i < public_value_count; ++i) {
    const PublicValue &v = public_values[i];
    // emplace leaves an existing entry alone and returns false as its second member, so a name
    // listed twice is reported and only its first value is kept in seen.
    EXPECT_TRUE(seen.emplace(v.name, v.value).second) << v.name << " is listed twice";
    // Each lookup goes to the same static map, which is built on the first call only.
    auto documented = documented_numbers().find(v.name);
    // A header name with no row here fails and skips the number comparison, so a newly added name
    // must also get a row in documented_numbers before the test passes.
    if (documented == documented_numbers().end()) {
      ADD_FAILURE() << v.name << " has no documented number";
      continue;
    }
    // The streamed name identifies which value was renumbered, since many names share numbers such
    // as 0, 2 or 255.
    EXPECT_EQ(v.value, documented->second) << v.name;
  }
  // Reverse direction: every documented name must still reach a C translation unit through the
  // table; count is 1 when present, 0 when the name was removed or renamed.
  for (const auto &[name, number] : documented_numbers()) EXPECT_TRUE(seen.count(name)) << name << " is gone";
}

}  // namespace

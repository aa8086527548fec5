// File selection pieces: stored names for each SaveStructure, the attribute
// and date filters, the exclude rules and store-list matching.
#include <gtest/gtest.h>

#include "entry_pipeline.h"
#include "file_selection.h"

namespace {

using torvik32::SelectionOptions;

// One row of the stored-name table: the SaveStructure value, the save-relative-to folder (empty
// when unset), the full path, the base folder it was found under, and the expected stored name,
// which uses forward slashes.
struct StoredNameCase {
  int structure;
  const char *relative_to;
  const char *path;
  const char *base;
  const char *stored;
};

class StoredNameTable : public testing::TestWithParam<StoredNameCase> {};

// Only the structure and the relative-to folder are changed from default options. The rows show
// the rules. Structure 2 keeps the base's last folder: "C:\Data\a.txt" under "C:\Data\" gives
// "Data/a.txt". Structure 1 keeps the path below the base. Structure 0 keeps only the file name. A
// relative-to folder is matched regardless of case and wins over the base: "C:\DATA\" gives
// "Sub/b.txt" although the base is "C:\Data\Sub\". A relative-to folder that does not contain the
// path falls back to the base.
TEST_P(StoredNameTable, FormsTheName) {
  const auto &c = GetParam();
  SelectionOptions o;
  o.save_structure = static_cast<uint16_t>(c.structure);
  o.save_relative_to = c.relative_to;
  EXPECT_EQ(torvik32::form_stored_name(c.path, c.base, o), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, StoredNameTable,
    testing::Values(StoredNameCase{2, "", "C:\\Data\\a.txt", "C:\\Data\\", "Data/a.txt"},
                    StoredNameCase{2, "", "C:\\Data\\Sub\\b.txt", "C:\\Data\\", "Data/Sub/b.txt"},
                    StoredNameCase{1, "", "C:\\Data\\a.txt", "C:\\Data\\", "a.txt"},
                    StoredNameCase{1, "", "C:\\Data\\Sub\\b.txt", "C:\\Data\\", "Sub/b.txt"},
                    StoredNameCase{0, "", "C:\\Data\\Sub\\b.txt", "C:\\Data\\", "b.txt"},
                    StoredNameCase{1, "C:\\DATA\\", "C:\\Data\\Sub\\b.txt", "C:\\Data\\Sub\\", "Sub/b.txt"},
                    StoredNameCase{1, "C:\\Other\\", "C:\\Data\\Sub\\b.txt", "C:\\Data\\", "Sub/b.txt"},
                    // The base directory itself has no relative name.
                    StoredNameCase{1, "", "C:\\Data", "C:\\Data\\", ""},
                    StoredNameCase{2, "", "C:\\", "C:\\", ""}));

// One row: the file's DOS attribute bits (0x01 read-only, 0x02 hidden, 0x04 system, 0x20 archive),
// the four include settings, and whether the file is taken. The rows use 0, 1 and 255 as settings.
struct AttributeCase {
  uint32_t attributes;
  uint16_t read_only, hidden, system, archive;
  bool taken;
};

class AttributeFilterTable : public testing::TestWithParam<AttributeCase> {};

// The rows are consistent with each bit being judged by its own setting. Setting 0 rejects the
// file when the bit is set. Setting 255 rejects it when the bit is clear. Setting 1 accepts
// either. For example, 0x20 with hidden 255 fails because the hidden bit is clear. The last row,
// 0x02, passes because hidden is 1 and archive 1 lets its clear bit through.
TEST_P(AttributeFilterTable, DecidesPerAttribute) {
  const auto &c = GetParam();
  SelectionOptions o;
  o.include_read_only = c.read_only;
  o.include_hidden = c.hidden;
  o.include_system = c.system;
  o.include_archive = c.archive;
  EXPECT_EQ(torvik32::passes_attribute_filter(c.attributes, o), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Filters, AttributeFilterTable,
                         testing::Values(AttributeCase{0x20, 1, 0, 0, 1, true},   // defaults, plain file
                                         AttributeCase{0x22, 1, 0, 0, 1, false},  // hidden skipped by default
                                         AttributeCase{0x22, 1, 255, 0, 1, true},
                                         AttributeCase{0x20, 1, 255, 0, 1, false},  // only hidden files
                                         AttributeCase{0x24, 1, 0, 0, 1, false},    // system skipped
                                         AttributeCase{0x21, 0, 0, 0, 1, false},    // read-only skipped
                                         AttributeCase{0x01, 1, 0, 0, 255, false},  // archive bit required
                                         AttributeCase{0x20, 1, 0, 0, 0, false},    // archive bit excluded
                                         AttributeCase{0x02, 1, 1, 0, 1, true}));

// The date is packed DOS-style: years since 1980 at bit 25 (23 gives 2003), the month at bit 21,
// the day at bit 16, and the time bits zero. Newer is an inclusive lower bound and older an
// exclusive upper bound. Setting either to 0 turns it off, so with both 0 even date 0 passes. day
// - 1 is a smaller packed value, so it counts as earlier.
TEST(DateFilter, NewerTakesTheDayItselfAndOlderExcludesIt) {
  SelectionOptions o;
  uint32_t day = (23u << 25) | (3u << 21) | (5u << 16);  // 2003-03-05 00:00
  o.include_files_newer = day;
  EXPECT_TRUE(torvik32::passes_date_filter(day, o));
  EXPECT_TRUE(torvik32::passes_date_filter(day + 1, o));
  EXPECT_FALSE(torvik32::passes_date_filter(day - 1, o));
  o.include_files_newer = 0;
  o.include_files_older = day;
  EXPECT_FALSE(torvik32::passes_date_filter(day, o));
  EXPECT_TRUE(torvik32::passes_date_filter(day - 1, o));
  o.include_files_older = 0;
  EXPECT_TRUE(torvik32::passes_date_filter(0, o));
}

// One row: a stored name, a single exclude pattern, and the expected answers of
// excluded_while_scanning and of Excluded.
struct ExcludeCase {
  const char *stored;
  const char *exclude;
  bool while_scanning;
  bool for_delete;
};

class ExcludeTable : public testing::TestWithParam<ExcludeCase> {};

TEST_P(ExcludeTable, AppliesBothRules) {
  const auto &c = GetParam();
  std::vector<torvik32::ExcludePair> pairs{torvik32::make_exclude_pair(c.exclude)};
  EXPECT_EQ(torvik32::excluded_while_scanning(c.stored, pairs), c.while_scanning);
  EXPECT_EQ(torvik32::Excluded(c.stored, pairs), c.for_delete);
}

INSTANTIATE_TEST_SUITE_P(Rules, ExcludeTable,
                         testing::Values(ExcludeCase{"dir/a.tmp", "*.tmp", true, true},
                                         ExcludeCase{"a.tmp", "*.tmp", true, true},
                                         ExcludeCase{"dir/sub/a.tmp", "dir/*.tmp", true, true},
                                         ExcludeCase{"DIR/a.tmp", "dir\\*.tmp", true, true},
                                         ExcludeCase{"other/a.tmp", "dir/*.tmp", false, false},
                                         ExcludeCase{"dir/a.txt", "dir/*.tmp", false, false},
                                         ExcludeCase{"dir/", "*.*", false, true},
                                         ExcludeCase{"dir/a.tmp", "a.tmp", true, false}));

// One row: a file path, a store list of extensions separated by "|", and whether the file is to be
// stored.
struct StoreCase {
  const char *path;
  const char *list;
  bool stored;
};

class StoreSuffixTable : public testing::TestWithParam<StoreCase> {};

// An item matches only when the whole extension equals it, with the same letter case. "data.zip"
// misses "ZIP", and "a.ZO" misses "ZOO". The list must begin and end with "|": "ARC|ZIP|" and
// "|ARC|ZIP" match neither of their end items. A name with no extension, or an empty list, never
// matches.
TEST_P(StoreSuffixTable, MatchesWholeClosedItemsOnly) {
  const auto &c = GetParam();
  EXPECT_EQ(torvik32::store_suffix_match(c.path, c.list), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Lists, StoreSuffixTable,
                         testing::Values(StoreCase{"C:\\x\\DATA.ZIP", "|ARC|ARJ|LZH|Z|ZIP|ZOO|", true},
                                         StoreCase{"C:\\x\\data.zip", "|ARC|ARJ|LZH|Z|ZIP|ZOO|", false},
                                         StoreCase{"C:\\x\\a.Z", "|ARC|ARJ|LZH|Z|ZIP|ZOO|", true},
                                         StoreCase{"C:\\x\\a.ZO", "|ARC|ARJ|LZH|Z|ZIP|ZOO|", false},
                                         StoreCase{"C:\\x\\noext", "|ARC|", false},
                                         StoreCase{"C:\\x\\a.ARC", "ARC|ZIP|", false},
                                         StoreCase{"C:\\x\\a.ZIP", "|ARC|ZIP", false},
                                         StoreCase{"C:\\x\\a.ZIP", "", false}));

}  // namespace

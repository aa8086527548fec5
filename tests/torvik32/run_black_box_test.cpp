// Whole runs through the C API: creating, updating, deleting and listing,
// the messages they send, and the errors that end them with the archive left
// exactly as it was.
#include <gtest/gtest.h>

#include "crafted_zip.h"
#include "overwrite_prompt.h"
#include "platform/scripted_ui.h"
#include "platform/attributes.h"
#include "platform/file_times.h"
#include "platform/write_faults.h"
#include "torvik_sandbox.h"

namespace {

using namespace torvik_test;

// Fixture for runs that target out.zip in the working folder. archive() is the name handed to
// Torvik_ArchiveName, and archive_host() is the same file as the test reads and removes it.
class RunTest : public TorvikSandbox {
 protected:
  std::string archive() const { return lib(work() / "out.zip"); }
  fs::path archive_host() const { return work() / "out.zip"; }

  // Adds the include patterns to out.zip at `level` and returns the result.
  int32_t add(const std::string &include, int level = 2) {
    // The tests show that options are reset once a run ends, so recursion, structure and overwrite
    // settings made before add apply to this run only. Tests that run twice therefore set them
    // again before the second add.
    Torvik_ArchiveName(archive().c_str());
    Torvik_Include(include.c_str());
    Torvik_SetCompressionLevel(level);
    // Torvik returns the number of entries the run added, replaced, deleted or listed. It returns
    // 0 when nothing changed, and -1 when no archive name was set.
    return Torvik();
  }

  // Parses the bytes currently on disk, so it reflects exactly what the last run left behind.
  ReadArchive read_out() const { return read_zip(read_host(archive_host())); }
};

class LevelTest : public RunTest, public testing::WithParamInterface<int> {};

TEST_P(LevelTest, WrittenArchiveReadsBackWithTheSameContents) {
  std::string big;
  // Builds 300000 bytes from the first seven letters with a bump every 13th byte, so the pattern
  // repeats every 91 bytes. Example: i=0 gives 'a'+1 = 'b', i=1 gives 'b', i=7 gives 'a'. The
  // result compresses but is not a single repeated letter.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>("abcdefgh"[i % 7] + (i % 13 == 0));
  make_file("src/a.txt", "hello hello hello hello");
  make_file("src/empty.txt", "");
  make_file("src/sub/big.bin", big);
  Torvik_Recurse(1);
  // Three files are expected, because recursion reaches src/sub. No structure is set, and the
  // stored names start at "work/", as structure 2 gives in StoredNamesFollowSaveStructure.
  EXPECT_EQ(add(lib(work() / "src") + "\\*.*", GetParam()), 3);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok) << a.error;
  auto files = contents(a);
  EXPECT_EQ(files["work/src/a.txt"], "hello hello hello hello");
  EXPECT_EQ(files["work/src/empty.txt"], "");
  EXPECT_EQ(files["work/src/sub/big.bin"], big);
  for (const auto &e : a.entries) {
    EXPECT_EQ(e.flags & 8, 0) << e.name;  // the local header was rewritten, no descriptor
    EXPECT_FALSE(e.has_descriptor) << e.name;
    // The central and local flags must agree, so no flag set only in the central header may hint
    // at a trailing descriptor.
    EXPECT_EQ(e.flags, e.local_flags) << e.name;
    // 20 means version 2.0. Under the ZIP convention, deflated entries need 2.0 and stored entries
    // need 1.0.
    EXPECT_EQ(e.version_made_by, 20);
    EXPECT_EQ(e.version_needed, e.method == 8 ? 20 : 10);
    // Level 0 means no compression, so every entry must be stored.
    if (GetParam() == 0) {
      EXPECT_EQ(e.method, 0);
    }
    if (e.name == "work/src/empty.txt") {
      EXPECT_EQ(e.method, 0) << "an empty file is stored";
    }
  }
  // A successful run must also remove its temporary archive.
  EXPECT_TRUE(temp_folder_empty());
}

// Runs the round trip once for each level from 0 to 3.
INSTANTIATE_TEST_SUITE_P(Levels, LevelTest, testing::Values(0, 1, 2, 3));

TEST_F(RunTest, LevelBitsFollowTheLevel) {
  // 5000 equal bytes compress well, so every level 1 to 3 deflates (method 8) rather than storing.
  make_file("x.txt", std::string(5000, 'x') + "tail");
  for (int level : {1, 2, 3}) {
    // Removed first so that each level writes a fresh archive instead of replacing the entry of
    // the previous one.
    fs::remove(archive_host());
    ASSERT_EQ(add("x.txt", level), 1);
    ReadArchive a = read_out();
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].method, 8);
    // Mask 6 is the pair of deflate option bits in the general purpose flags. Level 1 sets bit 2
    // (value 4), level 3 sets bit 1 (value 2), and level 2 sets neither.
    EXPECT_EQ(a.entries[0].flags & 6, level == 1 ? 4 : level == 3 ? 2 : 0);
  }
}

// A name with no extension gets ".ZIP" appended in upper case, which the host's file lookup sees
// exactly.
TEST_F(RunTest, ArchiveNameGetsZipExtension) {
  make_file("a.txt");
  Torvik_ArchiveName(lib(work() / "backup").c_str());
  Torvik_Include("a.txt");
  EXPECT_EQ(Torvik(), 1);
  EXPECT_TRUE(fs::exists(work() / "backup.ZIP"));
}

TEST_F(RunTest, NoArchiveNameReturnsMinusOneAndKeepsOptions) {
  Torvik_SetCompressionLevel(3);
  // No archive name: the run refuses with -1 before it starts, so the options are not reset.
  EXPECT_EQ(Torvik(), -1);
  // The setter returns the previous level, so reading back 3 proves the earlier setting survived.
  EXPECT_EQ(Torvik_SetCompressionLevel(9), 3);
}

// After a completed run the level is back at 2, even though it was set to 0 before the run.
TEST_F(RunTest, OptionsAreResetAfterARun) {
  make_file("a.txt");
  Torvik_SetCompressionLevel(0);
  add("a.txt", 0);
  EXPECT_EQ(Torvik_SetCompressionLevel(9), 2);
}

// Structure 0 stores bare file names, 1 stores paths below the pattern's folder, and 2 stores
// paths starting at "work/". Entries come in stored-name byte order, so "Sub/b.txt" ('S' is 0x53)
// precedes "a.txt" (0x61).
TEST_F(RunTest, StoredNamesFollowSaveStructure) {
  make_file("Data/a.txt");
  make_file("Data/Sub/b.txt");
  struct Case {
    int structure;
    std::vector<std::string> names;
  };
  for (const Case &c : {Case{0, {"a.txt", "b.txt"}}, Case{1, {"Sub/b.txt", "a.txt"}},
                        Case{2, {"work/Data/Sub/b.txt", "work/Data/a.txt"}}}) {
    fs::remove(archive_host());
    // Set again on each pass, since the previous add reset all options.
    Torvik_SaveStructure(c.structure);
    Torvik_Recurse(1);
    ASSERT_EQ(add(lib(work() / "Data") + "\\*.txt"), 2);
    ReadArchive a = read_out();
    ASSERT_TRUE(a.ok);
    std::vector<std::string> names;
    for (auto &e : a.entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.structure;
  }
}

// "+" turns recursion on for the pattern that follows it only. Here *.txt reaches s/b.txt while
// *.doc stays in d and misses s/e.doc, which gives 3 files: a.txt, s/b.txt and c.doc.
TEST_F(RunTest, RecursionMarkersApplyToTheNextPatternOnly) {
  make_file("d/a.txt");
  make_file("d/s/b.txt");
  make_file("d/c.doc");
  make_file("d/s/e.doc");
  Torvik_SaveStructure(1);
  std::string base = lib(work() / "d") + "\\";
  ASSERT_EQ(add("+|" + base + "*.txt|" + base + "*.doc"), 3);
  auto files = contents(read_out());
  EXPECT_TRUE(files.count("s/b.txt"));
  EXPECT_FALSE(files.count("s/e.doc"));
}

TEST_F(RunTest, IncludeListFileSkipsCommentsAndTakesMarkers) {
  make_file("d/a.txt");
  make_file("d/s/b.txt");
  make_file("d/c.doc");
  std::string base = lib(work() / "d") + "\\";
  // Exercises a full-line ";" comment, a "+" marker line, a trailing comment, CRLF endings and a
  // blank line. Only the *.doc line names a file, so the "+" applies to a pattern that finds
  // nothing, and c.doc is taken from d alone.
  write_host(work() / "list.lst", "; a comment line\n+\n" + base + "*.txt ;trailing comment\r\n\n" + base +
                                      "*.doc\n");
  // The list line "X ;c" keeps the space before the comment, so it names no file.
  Torvik_SaveStructure(1);
  Torvik_ArchiveName(archive().c_str());
  Torvik_IncludeListFile(lib(work() / "list.lst").c_str());
  // One file, c.doc, is the whole result.
  EXPECT_EQ(Torvik(), 1);
  EXPECT_EQ(contents(read_out()).count("c.doc"), 1u);
}

// Plain names are looked up in one listing per folder; they must select what
// a search for the same name would: every name equal but for letter case,
// files only, below every subfolder when recursing.
TEST_F(RunTest, PlainNamesInAListFileSelectWhatTheirSearchWould) {
  // Each file's content is its own name. d/x is a folder holding "inner", and d/.x is a file whose
  // name differs from "x".
  for (auto name : {"d/A.txt", "d/a.txt", "d/b.txt", "d/sub/a.txt", "d/sub/deep/x", "d/x/inner", "d/.x"})
    make_file(name, name);
  std::string base = lib(work() / "d") + "\\";
  // a.txt matches both A.txt and a.txt. "sub" names a folder, so it selects nothing. "+" makes
  // only the next name, x, recursive, so it finds d/sub/deep/x but not the folder d/x. b.txt is
  // listed twice but taken once, and d/sub/a.txt is not found because a.txt was not recursive.
  write_host(work() / "list.lst", base + "a.txt\n" + base + "sub\n+\n" + base + "x\n" + base + "b.txt\n" +
                                      base + "b.txt\n");
  Torvik_SaveStructure(1);
  Torvik_ArchiveName(archive().c_str());
  Torvik_IncludeListFile(lib(work() / "list.lst").c_str());
  EXPECT_EQ(Torvik(), 4);
  std::vector<std::string> names;
  for (const auto &[name, data] : contents(read_out())) names.push_back(name);
  // The expected names in byte order: upper case before lower case, and "sub/..." last.
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "sub/deep/x"}));
}

// No include pattern at all: every file in the working folder is taken. That is 2 here, because
// out.zip does not exist yet.
TEST_F(RunTest, SelectionFlagAloneTakesEverythingInTheWorkingFolder) {
  make_file("a.txt");
  make_file("b.dat");
  Torvik_ArchiveName(archive().c_str());
  Torvik_SaveStructure(0);
  EXPECT_EQ(Torvik(), 2);
}

TEST_F(RunTest, TheArchiveIsNeverAddedToItself) {
  make_file("a.txt");
  ASSERT_EQ(add("*.*"), 1);
  // Mode 11 lets the second run replace a.txt without a prompt. out.zip now lies in the searched
  // folder, yet it must not become an entry.
  Torvik_Overwrite(11);
  EXPECT_EQ(add("*.*"), 1);
  auto files = contents(read_out());
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(RunTest, HiddenFilesAreSkippedByDefaultAndDotFilesAreFiles) {
  make_file("a.txt");
  make_file(".profile");
  make_file(".config/app.ini");
  make_file("h.txt");
  // 0x22 combines the DOS hidden bit (0x02) with the archive bit (0x20).
  ASSERT_TRUE(platform::succeeded(platform::set_attributes(lib(work() / "h.txt"), 0x22)));
  Torvik_SaveStructure(1);
  Torvik_Recurse(1);
  // A leading dot does not make a file hidden: .profile and .config/app.ini are taken, and only
  // h.txt, which has the hidden attribute, is skipped.
  EXPECT_EQ(add("*.*"), 3);
  std::vector<std::string> names;
  for (const auto &[name, data] : contents(read_out())) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{".config/app.ini", ".profile", "a.txt"}));
  fs::remove(archive_host());
  Torvik_IncludeHidden(255);  // hidden files only
  Torvik_SaveStructure(0);
  // Recursion was reset by the previous run, so only the hidden h.txt in the working folder is
  // found.
  EXPECT_EQ(add("*.*"), 1);
  EXPECT_EQ(contents(read_out()).count("h.txt"), 1u);
}

TEST_F(RunTest, ExcludePatternsRemoveFiles) {
  make_file("d/a.txt");
  make_file("d/b.tmp");
  make_file("d/s/c.tmp");
  Torvik_SaveStructure(1);
  Torvik_Recurse(1);
  // Exclude patterns apply at every depth the search reaches, so both b.tmp and s/c.tmp are
  // dropped, leaving only a.txt.
  Torvik_Exclude("*.tmp");
  EXPECT_EQ(add(lib(work() / "d") + "\\*.*"), 1);
}

TEST_F(RunTest, WildcardInTheDirectoryPartIsErrorSixteen) {
  make_file("Data/x.txt");
  // A wildcard in the folder part ("Da*a") is refused with error 16 before an archive is created.
  add(lib(work()) + "\\Da*a\\x.txt");
  EXPECT_EQ(Torvik_GetLastError(), 16);
  EXPECT_FALSE(fs::exists(archive_host()));
}

TEST_F(RunTest, EmptyDirectoryEntriesAreAddedWhenAsked) {
  make_file("d/a.txt");
  fs::create_directories(work() / "d/empty");
  Torvik_IncludeEmptyDirectoryEntries(1);
  Torvik_Recurse(1);
  Torvik_SaveStructure(1);
  // Two entries: a.txt and the entry "empty/" for the empty folder.
  EXPECT_EQ(add(lib(work() / "d") + "\\*.*"), 2);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok);
  auto files = contents(a);
  ASSERT_EQ(files.count("empty/"), 1u);
  for (auto &e : a.entries)
    if (e.name == "empty/") {
      EXPECT_EQ(e.method, 0);
      EXPECT_EQ(e.uncompressed, 0u);
      // 0x10 is the DOS directory bit in the external attributes. The folder entry is stored with
      // no data.
      EXPECT_NE(e.external & 0x10, 0u);
    }
}

// Bit 11 (0x800) of the flags marks a UTF-8 name. It must be set in both headers for the name
// containing non-ASCII bytes, and left clear for the pure ASCII one.
TEST_F(RunTest, NonAsciiNamesCarryTheUtf8FlagAndAsciiNamesDoNot) {
  make_file("caf\xC3\xA9 menu.txt", "x");
  make_file("plain.txt", "y");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("*.txt"), 2);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok);
  for (auto &e : a.entries) {
    bool utf8 = e.name != "plain.txt";
    EXPECT_EQ((e.flags & 0x800) != 0, utf8) << e.name;
    EXPECT_EQ((e.local_flags & 0x800) != 0, utf8) << e.name;
  }
}

// Replacement matches names exactly, letter case included. A.txt keeps slot 0 with its new data,
// b.txt is rewritten in place, and a.txt is a new name appended last, so the run counts 3.
TEST_F(RunTest, ReplacementTakesTheEntryOfExactlyTheNameAndKeepsItsPosition) {
  make_file("A.txt", "first");
  make_file("b.txt", "bee");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("*.txt"), 2);
  make_file("A.txt", "second version");
  make_file("a.txt", "another file");
  Torvik_SaveStructure(0);
  Torvik_Overwrite(11);
  EXPECT_EQ(add("*.txt"), 3);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.entries.size(), 3u);
  EXPECT_EQ(a.entries[0].name, "A.txt");
  EXPECT_EQ(a.entries[0].data, "second version");
  EXPECT_EQ(a.entries[1].data, "bee");
  EXPECT_EQ(a.entries[2].name, "a.txt");
  EXPECT_EQ(a.entries[2].data, "another file");
}

// answers are the replies given to successive kind 24 prompts, prompts is how many such prompts
// are expected, and replaced lists the data of a, b and c after the second run.
struct PromptCase {
  std::vector<int16_t> answers;
  std::size_t prompts;
  std::vector<std::string> replaced;  // contents of a, b, c afterwards
};

class PromptTest : public RunTest, public testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, AnswersDecideAndToAllLastsForTheRun) {
  for (auto n : {"a", "b", "c"}) make_file(std::string(n) + ".txt", "old");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("*.txt"), 3);
  for (auto n : {"a", "b", "c"}) make_file(std::string(n) + ".txt", "new");
  messages().clear();
  // The sandbox answers the nth kind 24 message with the nth value queued here.
  replies()[24] = GetParam().answers;
  Torvik_SaveStructure(0);
  // The return counts all three files selected, whether or not the answers replaced them.
  EXPECT_EQ(add("*.txt"), 3);
  EXPECT_EQ(texts_of(24).size(), GetParam().prompts);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok) << a.error;
  std::vector<std::string> data;
  for (auto &e : a.entries) data.push_back(e.data);
  EXPECT_EQ(data, GetParam().replaced);
}

// The cases show what each answer does. 0 replaces one entry and 2 keeps one, so {0,2,0} asks
// three times. 1 replaces this entry and all later ones, and 3 keeps them all, so each asks only
// once.
INSTANTIATE_TEST_SUITE_P(Answers, PromptTest,
                         testing::Values(PromptCase{{0, 2, 0}, 3, {"new", "old", "new"}},
                                         PromptCase{{1}, 1, {"new", "new", "new"}},
                                         PromptCase{{3}, 1, {"old", "old", "old"}},
                                         PromptCase{{2, 2, 2}, 3, {"old", "old", "old"}}));

TEST_F(RunTest, PromptMessageCarriesBothSizesAndDates) {
  make_file("a.txt", "old");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  make_file("a.txt", "newer bytes");
  messages().clear();
  Torvik_SaveStructure(0);
  add("a.txt");
  // Exactly one prompt, because a.txt is the only entry being replaced.
  auto prompts = texts_of(24);
  ASSERT_EQ(prompts.size(), 1u);
  auto f = fields(prompts[0]);
  ASSERT_GE(f.size(), 7u);
  EXPECT_EQ(f[1], "a.txt");
  // The old entry holds "old" (3 bytes) and the new file holds "newer bytes" (11 bytes). The
  // archive side is in fields 1 to 3 and the file side in fields 4 onward.
  EXPECT_EQ(f[2], "3");
  EXPECT_EQ(f[4], "a.txt");
  EXPECT_EQ(f[5], "11");
}

TEST_F(RunTest, DeleteRemovesMatchingEntriesAndReportsEach) {
  for (auto n : {"a.txt", "b.doc", "c.txt"}) make_file(n);
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("*.*"), 3);
  messages().clear();
  Torvik_ArchiveName(archive().c_str());
  Torvik_Include("*.txt");
  // Delete takes the include patterns as patterns over entry names: a.txt and c.txt are removed
  // and b.doc stays.
  Torvik_Delete(1);
  EXPECT_EQ(Torvik(), 2);
  // Each deleted entry is reported as "name|" in a kind 18 message, and also once in a kind 19
  // message.
  EXPECT_EQ(texts_of(18), (std::vector<std::string>{"a.txt|", "c.txt|"}));
  EXPECT_EQ(texts_of(19).size(), 2u);
  auto files = contents(read_out());
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(files.count("b.doc"), 1u);
}

TEST_F(RunTest, DeleteWithoutIncludeDeletesEverything) {
  make_file("a.txt");
  ASSERT_EQ(add("a.txt"), 1);
  Torvik_ArchiveName(archive().c_str());
  // Delete with no include pattern removes every entry, and the file remains a valid archive with
  // no entries.
  Torvik_Delete(1);
  EXPECT_EQ(Torvik(), 1);
  ReadArchive a = read_out();
  ASSERT_TRUE(a.ok);
  EXPECT_TRUE(a.entries.empty());
}

TEST_F(RunTest, ViewListsEntriesWithTheirFields) {
  make_file("d/a.txt", std::string(1000, 'a'));
  Torvik_IncludeEmptyDirectoryEntries(1);
  Torvik_SaveStructure(2);
  // Structure 2 together with empty folder entries stores the folder "work/d/" as well as the
  // file, so the run counts 2.
  ASSERT_EQ(add(lib(work() / "d") + "\\*.*"), 2);
  std::string before = read_host(archive_host());
  messages().clear();
  Torvik_ArchiveName(archive().c_str());
  Torvik_View(1);
  // View lists entries and counts them, but must leave the archive's bytes unchanged.
  EXPECT_EQ(Torvik(), 2);
  EXPECT_EQ(read_host(archive_host()), before);
  auto listed = texts_of(21);
  ASSERT_EQ(listed.size(), 2u);
  // Found files are added in stored-name order, so the folder comes first.
  auto dir = fields(listed[0]);
  auto file = fields(listed[1]);
  // Each listing line has 15 fields. A folder's name is in field 1 and a file's name in field 2,
  // shown with backslashes although the archive stores '/'.
  ASSERT_EQ(file.size(), 15u);
  EXPECT_EQ(file[0], archive());
  EXPECT_EQ(file[1], "");
  EXPECT_EQ(file[2], "work\\d\\a.txt");
  EXPECT_EQ(file[3], "1000");
  EXPECT_EQ(file[9], "80");  // deflated, level 2 has no option bits
  EXPECT_EQ(file[10], "0");
  // Only the length, eight characters, is checked here.
  EXPECT_EQ(file[11].size(), 8u);
  EXPECT_EQ(file[12], "0");  // a run of one letter is text
  EXPECT_EQ(file[13], "2.0");
  EXPECT_EQ(file[14], "2.0");
  EXPECT_EQ(dir[1], "work\\d\\");
  EXPECT_EQ(dir[2], "");
  EXPECT_EQ(dir[9], "0");
  EXPECT_EQ(dir[14], "1.0");
}

TEST_F(RunTest, ViewWithNoMatchIsErrorTwelve) {
  make_file("a.txt");
  ASSERT_EQ(add("a.txt"), 1);
  Torvik_ArchiveName(archive().c_str());
  Torvik_Include("*.doc");
  Torvik_View(1);
  // A view whose patterns match no entry returns 0 and sets error 12.
  EXPECT_EQ(Torvik(), 0);
  EXPECT_EQ(Torvik_GetLastError(), 12);
}

TEST_F(RunTest, DeleteOnAMissingArchiveIsErrorThirteen) {
  Torvik_ArchiveName(archive().c_str());
  Torvik_Delete(1);
  // Delete on an archive that does not exist fails with 13 and must not create the file.
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 13);
  EXPECT_FALSE(fs::exists(archive_host()));
}

TEST_F(RunTest, NothingSelectedIsErrorTwelve) {
  // A pattern that matches nothing is error 12, and neither the archive nor a temporary file is
  // left behind.
  add("*.nothing");
  EXPECT_EQ(Torvik_GetLastError(), 12);
  EXPECT_FALSE(fs::exists(archive_host()));
  EXPECT_TRUE(temp_folder_empty());
}

// what labels the case, and its first letter also picks the target. set applies the options under
// test, and error is the expected error.
struct CombinationCase {
  const char *what;
  std::function<void()> set;
  int16_t error;
};

class CombinationTest : public RunTest, public testing::WithParamInterface<CombinationCase> {};

TEST_P(CombinationTest, IsRefusedBeforeAnythingIsWritten) {
  make_file("a.txt");
  ASSERT_EQ(add("a.txt"), 1);
  std::string before = read_host(archive_host());
  // A label starting with 'F' aims the run at "C:\out.zip" on a fixed drive, while the archive
  // checked below stays untouched either way.
  Torvik_ArchiveName(GetParam().what[0] == 'F' ? "C:\\out.zip" : archive().c_str());
  GetParam().set();
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), GetParam().error) << GetParam().what;
  // Refusals happen before any write, so the existing archive keeps every byte.
  EXPECT_EQ(read_host(archive_host()), before);
  EXPECT_TRUE(temp_folder_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CombinationTest,
    testing::Values(CombinationCase{"delete at level 0",
                                    [] {
                                      Torvik_Delete(1);
                                      Torvik_SetCompressionLevel(0);
                                    },
                                    16},
                    CombinationCase{"delete with move",
                                    [] {
                                      Torvik_Delete(1);
                                      Torvik_Move(1);
                                    },
                                    16},
                    CombinationCase{"span with delete",
                                    [] {
                                      Torvik_Span(1);
                                      Torvik_Delete(1);
                                    },
                                    16},
                    CombinationCase{"Fixed drive for spanning", [] { Torvik_Span(1); }, 27},
                    CombinationCase{"span without a drive letter",
                                    [] {
                                      // Replaces the archive name already set with one that has no
                                      // drive letter, which spanning refuses with 27.
                                      Torvik_ArchiveName("out.zip");
                                      Torvik_Span(1);
                                    },
                                    27},
                    CombinationCase{"Fixed drive, images without sizes",
                                    [] {
                                      Torvik_Span(1);
                                      Torvik_SpanCreateImages(1);
                                      Torvik_SpanSizes(0, 1000);
                                    },
                                    16}));

TEST_F(RunTest, FreshenWithNothingNewerEndsQuietly) {
  make_file("a.txt");
  ASSERT_EQ(add("a.txt"), 1);
  std::string before = read_host(archive_host());
  Torvik_Freshen(1);
  // Freshen with no newer file returns 0 with no error, and the archive keeps its bytes.
  EXPECT_EQ(add("a.txt"), 0);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(read_host(archive_host()), before);
}

TEST_F(RunTest, FreshenReplacesNewerFilesAndIgnoresNewOnes) {
  auto a = make_file("a.txt", "v1");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  make_file("a.txt", "v2");
  make_file("b.txt", "b");
  // Moving the time an hour ahead makes a.txt newer than its entry whatever the clock's
  // granularity. b.txt is new, and freshen only replaces existing entries, so the run counts 1.
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::hours(1));
  Torvik_SaveStructure(0);
  Torvik_Freshen(1);
  Torvik_Overwrite(11);
  EXPECT_EQ(add("*.txt"), 1);
  auto files = contents(read_out());
  EXPECT_EQ(files.size(), 1u);
  EXPECT_EQ(files["a.txt"], "v2");
}

TEST_F(RunTest, UpdateAddsNewFilesAndReplacesOnlyNewerOnes) {
  auto a = make_file("a.txt", "v1");
  make_file("c.txt", "c1");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("*.txt"), 2);
  make_file("a.txt", "v2");
  make_file("c.txt", "c2");
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::hours(1));
  // c.txt is set 48 hours before a.txt's new time, so it is older than its entry and must keep
  // "c1". a.txt is replaced and b.txt is added, giving 2.
  fs::last_write_time(work() / "c.txt", fs::last_write_time(a) - std::chrono::hours(48));
  make_file("b.txt", "b");
  Torvik_SaveStructure(0);
  Torvik_Update(1);
  Torvik_Overwrite(11);
  EXPECT_EQ(add("*.txt"), 2);
  auto files = contents(read_out());
  EXPECT_EQ(files["a.txt"], "v2");
  EXPECT_EQ(files["b.txt"], "b");
  EXPECT_EQ(files["c.txt"], "c1");
}

TEST_F(RunTest, CommentIsSetKeptAndDeleted) {
  make_file("a.txt");
  Torvik_Comment("first comment");
  ASSERT_EQ(add("a.txt"), 1);
  // Reading the archive back finds the comment set before the run.
  EXPECT_EQ(read_out().comment, "first comment");
  make_file("b.txt");
  messages().clear();
  ASSERT_EQ(add("b.txt"), 1);
  // A later run without a comment option keeps the stored comment.
  EXPECT_EQ(read_out().comment, "first comment");
  auto shown = texts_of(11);
  ASSERT_EQ(shown.size(), 1u);
  // The kind 11 message carries the archive name, the comment's length and the comment. "first
  // comment" is 13 characters long.
  EXPECT_EQ(shown[0], archive() + "|13|first comment");
  // Only a new comment: the archive is rewritten with it.
  Torvik_ArchiveName(archive().c_str());
  Torvik_Comment("second");
  // A run with no files and only a new comment rewrites the archive, returns 0 without error and
  // keeps both entries.
  EXPECT_EQ(Torvik(), 0);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(read_out().comment, "second");
  EXPECT_EQ(read_out().entries.size(), 2u);
  make_file("c.txt");
  Torvik_DeleteComment(1);
  ASSERT_EQ(add("c.txt"), 1);
  // DeleteComment clears the comment while c.txt is added.
  EXPECT_EQ(read_out().comment, "");
}

TEST_F(RunTest, ProgressAndDoneMessagesCountFilesAndBytes) {
  make_file("a.txt", std::string(40000, 'a'));
  make_file("b.txt", "");
  Torvik_SaveStructure(0);
  // Level 0 stores the files, so each stored size equals its original size.
  ASSERT_EQ(add("*.txt", 0), 2);
  auto done = texts_of(13);
  ASSERT_EQ(done.size(), 2u);
  auto first = fields(done[0]);
  ASSERT_GE(first.size(), 9u);
  EXPECT_EQ(first[1], "a.txt");
  EXPECT_EQ(first[2], "40000");
  EXPECT_EQ(first[3], "40000");
  // Field 4 is the percentage (100 for a stored file), field 5 the total of 2 files, field 6 this
  // file's index, and fields 7 and 8 are byte totals.
  EXPECT_EQ(first[4], "100");
  EXPECT_EQ(first[5], "2");
  EXPECT_EQ(first[6], "1");
  EXPECT_EQ(first[7], "40000");
  EXPECT_EQ(first[8], "40000");
  EXPECT_EQ(fields(done[1])[6], "2");
  auto progress = texts_of(12);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(fields(progress[0])[4], "0");
  // 16384 of 40000 bytes is 40.96 percent, reported as 41.
  EXPECT_EQ(fields(progress[1])[4], "41");  // 16384 of 40000 read
}

TEST_F(RunTest, VanishedFileIsWarningTwoAndTheRunGoesOn) {
  make_file("a.txt", "a");
  make_file("b.txt", "b");
  Torvik_SaveStructure(0);
  // Once the first entry is done, the second file disappears.
  static fs::path victim;
  victim = work() / "b.txt";
  // This callback replaces the sandbox's own, so it records messages itself for texts_of.
  Torvik_InstallCallback([](int32_t, int32_t kind, const char *text) -> int16_t {
    messages().push_back({kind, text});
    if (kind == 13) fs::remove(victim);
    return 0;
  });
  // b.txt is gone before it is read. The run counts only a.txt, sets warning 2 and no error, and
  // sends one kind 23 message naming the vanished path.
  EXPECT_EQ(add("*.txt"), 1);
  EXPECT_EQ(Torvik_GetLastWarning(), 2);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  auto warnings = texts_of(23);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(fields(warnings[0])[1], lib(victim));
  EXPECT_EQ(contents(read_out()).size(), 1u);
}

TEST_F(RunTest, VanishedReplacementKeepsTheOldEntry) {
  make_file("a.txt", "old");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  make_file("a.txt", "new");
  static fs::path victim;
  victim = work() / "a.txt";
  // Removes a.txt while its replacement is being offered. Returning 0 at the prompt replaces the
  // entry, so the new data should be read and the file is missing.
  Torvik_InstallCallback([](int32_t, int32_t kind, const char *) -> int16_t {
    if (kind == 24) fs::remove(victim);
    return 0;
  });
  Torvik_SaveStructure(0);
  EXPECT_EQ(add("a.txt"), 1);
  EXPECT_EQ(Torvik_GetLastWarning(), 2);
  // The old entry survives, and the run still counts the file.
  EXPECT_EQ(contents(read_out())["a.txt"], "old");
}

class AbortTest : public RunTest, public testing::WithParamInterface<int> {};

TEST_P(AbortTest, ReplyOf255LeavesTheArchiveAsItWas) {
  make_file("a.txt", "old a");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  std::string before = read_host(archive_host());
  // A larger new a.txt means reading it sends progress messages, and b.txt adds a new entry to the
  // run.
  make_file("a.txt", std::string(50000, 'n'));
  make_file("b.txt", "b");
  messages().clear();
  // 255 answers the first message of the chosen kind and ends the run.
  replies()[GetParam()] = {255};
  Torvik_SaveStructure(0);
  Torvik_Overwrite(11);
  add("*.txt");
  EXPECT_EQ(Torvik_GetLastError(), 255);
  EXPECT_EQ(read_host(archive_host()), before);
  EXPECT_TRUE(temp_folder_empty());
  auto errors = texts_of(22);
  ASSERT_FALSE(errors.empty());
  // The final kind 22 message reports error 255 in field 2.
  EXPECT_EQ(fields(errors.back())[2], "255");
}

// DirectoryScan, EntryProgress, EntryDone, ArchiveReplacing.
INSTANTIATE_TEST_SUITE_P(Kinds, AbortTest, testing::Values(10, 12, 13, 25));

TEST_F(RunTest, AbortFlagSetInTheCallbackStopsTheRun) {
  make_file("a.txt", "a");
  Torvik_InstallCallback([](int32_t, int32_t kind, const char *) -> int16_t {
    // Setting the abort flag during the first progress message ends the run with 255. No archive
    // existed before, so none may exist after.
    if (kind == 12) Torvik_Abort(1);
    return 0;
  });
  add("a.txt");
  EXPECT_EQ(Torvik_GetLastError(), 255);
  EXPECT_FALSE(fs::exists(archive_host()));
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(RunTest, FullDiskAtEveryWriteLeavesTheArchiveUnchanged) {
  make_file("a.txt", std::string(70000, 'a'));
  make_file("b.txt", "bbbb");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  std::string before = read_host(archive_host());
  bool completed = false;
  // The nth write fails, for n from 1 up to the first n at which every write of the run has
  // already happened. Each failed run must report 14, keep the archive bytes, leave the sources in
  // place despite Move, and leave no temporary files.
  for (int64_t n = 1; n < 200 && !completed; ++n) {
    platform::set_write_failure_at(n);
    // Options are set again on each pass, since every run resets them.
    Torvik_SaveStructure(0);
    Torvik_Overwrite(11);
    Torvik_Move(1);
    add("*.txt");
    platform::clear_write_faults();
    if (Torvik_GetLastError() == 0) {
      completed = true;
      break;
    }
    EXPECT_EQ(Torvik_GetLastError(), 14) << n;
    ASSERT_EQ(read_host(archive_host()), before) << n;
    ASSERT_TRUE(fs::exists(work() / "a.txt")) << "moved despite failure at write " << n;
    ASSERT_FALSE(stray_temporary_files()) << n;
  }
  EXPECT_TRUE(completed);
  // Move deletes the sources only after a successful run, as the checks on failed runs above
  // require.
  EXPECT_FALSE(fs::exists(work() / "a.txt"));  // moved once the run succeeded
  EXPECT_FALSE(fs::exists(work() / "b.txt"));
}

TEST_F(RunTest, ByteBudgetFullDiskLeavesNothingBehind) {
  make_file("a.txt", std::string(100000, 'q'));
  // Level 0 stores the 100000 bytes, which is more than any of these budgets, so every run must
  // fail with 14 and leave neither an archive nor a temporary file.
  for (int64_t budget : {0, 10, 100, 5000, 20000}) {
    platform::set_write_limit(budget);
    add("a.txt", 0);
    platform::clear_write_faults();
    EXPECT_EQ(Torvik_GetLastError(), 14) << budget;
    EXPECT_FALSE(fs::exists(archive_host())) << budget;
    EXPECT_TRUE(temp_folder_empty()) << budget;
  }
}

TEST_F(RunTest, ReadErrorWhileCompressingIsErrorTwo) {
  // Reading /proc/self/mem from its start fails with an I/O error.
  setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";P=/proc/self").c_str(), 1);
  // The new drive mapping in the environment only takes effect after the drives are reloaded.
  platform::reload_drives();
  make_file("a.txt", "a");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  std::string before = read_host(archive_host());
  for (int level : {0, 2}) {
    Torvik_SaveStructure(0);
    // Error 2 is expected both when storing (level 0) and when deflating (level 2).
    add("P:\\mem", level);
    EXPECT_EQ(Torvik_GetLastError(), 2) << level;
    EXPECT_EQ(read_host(archive_host()), before);
    EXPECT_TRUE(temp_folder_empty());
  }
}

TEST_F(RunTest, CorruptArchiveIsErrorTwoAndStaysAsItWas) {
  make_file("a.txt");
  // An existing file that does not parse as an archive makes the run fail with error 2, and the
  // file keeps its bytes.
  write_host(archive_host(), "this is not an archive");
  add("a.txt");
  EXPECT_EQ(Torvik_GetLastError(), 2);
  EXPECT_EQ(read_host(archive_host()), "this is not an archive");
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(RunTest, ArchiveInAMissingFolderIsCreatedWithItsFolders) {
  make_file("a.txt");
  // Both missing folders above the archive are created.
  Torvik_ArchiveName(lib(work() / "new/deeper/out.zip").c_str());
  Torvik_Include("a.txt");
  EXPECT_EQ(Torvik(), 1);
  EXPECT_TRUE(read_zip(read_host(work() / "new/deeper/out.zip")).ok);
}

TEST_F(RunTest, PeerEntriesAreKeptByteForByte) {
  CraftedEntry kept;
  kept.name = "kept.txt";
  kept.extra = std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9);
  kept.comment = "entry comment";
  // These values differ from what the library writes for its own entries (version made by 20), so
  // finding them unchanged shows the entry was copied, not rebuilt.
  kept.version_made_by = 0x031E;
  kept.external = 0x81A40000;
  std::string original = crafted_archive({kept}, "", "archive comment");
  write_host(archive_host(), original);
  make_file("new.txt", "new");
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("new.txt"), 1);
  std::string now = read_host(archive_host());
  std::string local = local_record(kept);
  // The kept entry's local record must start the file byte for byte. The new entry follows it.
  EXPECT_EQ(now.substr(0, local.size()), local);
  ReadArchive a = read_zip(now);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.comment, "archive comment");
  ASSERT_EQ(a.entries.size(), 2u);
  EXPECT_EQ(a.entries[0].version_made_by, 0x031E);
  EXPECT_EQ(a.entries[0].external, 0x81A40000u);
}

TEST_F(RunTest, CrossDeviceTemporaryFolderStillReplacesTheArchive) {
  // Placing the temporary drive in a separate folder outside the sandbox's C root forces the
  // finished temporary archive to be copied to the archive's place rather than just renamed.
  std::string shm = "/dev/shm/torvik-test-" + std::to_string(getpid());
  fs::create_directories(shm);
  setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";D=" + shm).c_str(), 1);
  platform::reload_drives();
  make_file("a.txt", "content");
  Torvik_SetTempDrive("D:\\");
  EXPECT_EQ(add("a.txt"), 1);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  EXPECT_TRUE(read_out().ok);
  // After success the temporary folder on D is empty.
  EXPECT_TRUE(fs::is_empty(shm));
  EXPECT_FALSE(stray_temporary_files());

  // A copy that fails keeps the archive and the temporary archive (error 50).
  std::string before = read_host(archive_host());
  make_file("b.txt", "b");
  int64_t needed = 0;
  {
    platform::set_write_limit(-1);
  }
  // Enough for the temporary archive, not for the copy beside the archive.
  needed = static_cast<int64_t>(before.size()) + 200;
  // The budget covers writing the temporary archive, which is about as large as before, but not
  // copying it beside the archive as well.
  platform::set_write_limit(needed);
  Torvik_SetTempDrive("D:\\");
  add("b.txt");
  platform::clear_write_faults();
  // Error 50 leaves the archive unchanged and keeps the finished temporary archive on D.
  EXPECT_EQ(Torvik_GetLastError(), 50);
  EXPECT_EQ(read_host(archive_host()), before);
  EXPECT_FALSE(fs::is_empty(shm));  // the finished temporary archive is kept
  auto errors = texts_of(22);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(fields(errors.back())[2], "50");
  // The error_code overload keeps cleanup from throwing if removal fails.
  std::error_code ignored;
  fs::remove_all(shm, ignored);
  Torvik_SetTempDrive("");
}

TEST_F(RunTest, SetArchiveDateChoosesTheArchiveTime) {
  auto a = make_file("a.txt");
  auto b = make_file("b.txt");
  // A DOS date packs the year minus 1980 into bits 25 and up, the month into bits 21 and up, and
  // the day into bits 16 and up, so 20 means 2000.
  platform::set_dos_date_time(lib(a), (20u << 25) | (1u << 21) | (2u << 16));  // 2000-01-02
  platform::set_dos_date_time(lib(b), (22u << 25) | (3u << 21) | (4u << 16));  // 2002-03-04
  for (int mode : {2, 3}) {
    fs::remove(archive_host());
    Torvik_SetArchiveDate(mode);
    Torvik_SaveStructure(0);
    ASSERT_EQ(add("*.txt"), 2);
    uint32_t when = 0;
    platform::get_dos_date_time(archive(), when);
    // With these two files, mode 2 gives the archive a.txt's earlier date and mode 3 gives it
    // b.txt's later date.
    EXPECT_EQ(when, mode == 2 ? ((20u << 25) | (1u << 21) | (2u << 16)) : ((22u << 25) | (3u << 21) | (4u << 16)));
  }
  // 2001-05-06. Mode 0 must keep this time while c.txt is added.
  uint32_t old_time = (21u << 25) | (5u << 21) | (6u << 16);
  platform::set_dos_date_time(archive(), old_time);
  make_file("c.txt");
  Torvik_SetArchiveDate(0);
  ASSERT_EQ(add("c.txt"), 1);
  uint32_t when = 0;
  platform::get_dos_date_time(archive(), when);
  EXPECT_EQ(when, old_time);
}

TEST_F(RunTest, ClearAttributesClearsOnlyTheAskedBitsOfTakenFiles) {
  auto a = make_file("a.txt");
  ASSERT_TRUE(platform::succeeded(platform::set_attributes(lib(a), 0x20)));
  // 32 is the archive bit, 0x20. It is cleared on a.txt after a.txt is taken.
  Torvik_ClearAttributes(32);
  Torvik_SaveStructure(0);
  ASSERT_EQ(add("a.txt"), 1);
  uint32_t attributes = 0;
  platform::get_attributes(lib(a), attributes);
  EXPECT_EQ(attributes & 0x20, 0u);
}

TEST_F(RunTest, MoveDeletesSourcesAndEmptiedFoldersDeepestFirst) {
  make_file("m/s/t/deep.txt");
  make_file("m/top.txt");
  make_file("keep/other.txt");
  Torvik_Recurse(1);
  Torvik_Move(1);
  Torvik_IncludeEmptyDirectoryEntries(1);
  // Five entries: top.txt, deep.txt and the folders m, s and t. After the run the files and then
  // the emptied folders are removed, while keep/ is outside the pattern.
  ASSERT_EQ(add(lib(work() / "m") + "\\*.*"), 5);
  // Files first, then the folders from the deepest up; each is empty by then.
  EXPECT_FALSE(fs::exists(work() / "m"));
  EXPECT_TRUE(fs::exists(work() / "keep/other.txt"));
  EXPECT_EQ(read_out().entries.size(), 5u);
}

}  // namespace

namespace {

using namespace torvik_test;

class LimitTest : public TorvikSandbox {};

TEST_F(LimitTest, MoreThan65535EntriesIsErrorSeventeenAndTheArchiveStays) {
  // 65535 entries is the most a 16-bit entry count can hold, so adding one more must fail with 17.
  std::vector<CraftedEntry> entries(65535);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].name = "e" + std::to_string(i);
    // An empty entry has CRC 0.
    entries[i].data = "";
    entries[i].crc = 0;
  }
  fs::path zip = work() / "full.zip";
  std::string original = crafted_archive(entries);
  write_host(zip, original);
  make_file("one_more.txt", "x");
  Torvik_ArchiveName(lib(zip).c_str());
  Torvik_Include("one_more.txt");
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 17);
  EXPECT_EQ(read_host(zip), original);
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(LimitTest, FileOfFourGibibytesIsSkippedWithAWarning) {
  fs::path huge = make_file("d/huge.bin", "");
  // 2^32 bytes is one more than a 32-bit size field holds, so the file is skipped with warning 2
  // and small.txt alone is added.
  fs::resize_file(huge, 0x100000000ull);  // sparse: no disk space is used
  make_file("d/small.txt", "small");
  Torvik_ArchiveName(lib(work() / "out.zip").c_str());
  Torvik_Include((lib(work() / "d") + "\\*.*").c_str());
  Torvik_SaveStructure(0);
  EXPECT_EQ(Torvik(), 1);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  EXPECT_EQ(Torvik_GetLastWarning(), 2);
  auto a = read_zip(read_host(work() / "out.zip"));
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].name, "small.txt");
}

}  // namespace

namespace {

using namespace torvik_test;

// Makes the archive unopenable for writing. A non-root user gets read-only permissions. Root
// ignores permissions, so the immutable attribute is set instead, and TearDown clears it so the
// sandbox can remove the file.
class ProtectedArchiveTest : public TorvikSandbox {
 protected:
  void TearDown() override {
    if (immutable_) std::system(("chattr -i '" + zip().string() + "' 2>/dev/null").c_str());
    TorvikSandbox::TearDown();
  }
  fs::path zip() const { return work() / "locked.zip"; }
  // Makes the archive impossible to open for writing, for root as well.
  bool protect() {
    if (geteuid() != 0) {
      fs::permissions(zip(), fs::perms::owner_read, fs::perm_options::replace);
      return true;
    }
    immutable_ = std::system(("chattr +i '" + zip().string() + "' 2>/dev/null").c_str()) == 0;
    return immutable_;
  }
  // True only when chattr set the attribute, so TearDown undoes only what protect() did.
  bool immutable_ = false;
};

TEST_F(ProtectedArchiveTest, ArchiveThatCannotBeOpenedForUpdateIsErrorFifteen) {
  make_file("a.txt", "a");
  Torvik_ArchiveName(lib(zip()).c_str());
  Torvik_Include("a.txt");
  ASSERT_EQ(Torvik(), 1);
  std::string before = read_host(zip());
  // If the file cannot be locked on this host, the test is skipped rather than failed.
  if (!protect()) GTEST_SKIP() << "cannot make a file unwritable here";
  make_file("b.txt", "b");
  messages().clear();
  Torvik_ArchiveName(lib(zip()).c_str());
  Torvik_Include("b.txt");
  Torvik();
  // Error 15, with one kind 22 message whose field 1 names the archive.
  EXPECT_EQ(Torvik_GetLastError(), 15);
  auto errors = texts_of(22);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(fields(errors[0])[1], lib(zip()));
  EXPECT_EQ(read_host(zip()), before);
  EXPECT_TRUE(temp_folder_empty());
}

class CommentBoxTest : public TorvikSandbox {};

TEST_F(CommentBoxTest, DisplayCommentShowsTheBoxAndEndsTheRunWithoutChanges) {
  // The scripted UI records message boxes and dialogs instead of showing them.
  platform::ScriptedUi ui;
  make_file("a.txt");
  Torvik_ArchiveName(lib(work() / "c.zip").c_str());
  Torvik_Include("a.txt");
  Torvik_Comment("look at me");
  ASSERT_EQ(Torvik(), 1);
  std::string before = read_host(work() / "c.zip");
  messages().clear();
  Torvik_ArchiveName(lib(work() / "c.zip").c_str());
  Torvik_DisplayComment(1);
  // DisplayComment ends the run with 0 and no error. It shows one box with the comment, sends one
  // kind 11 message and leaves the archive's bytes unchanged.
  EXPECT_EQ(Torvik(), 0);
  EXPECT_EQ(Torvik_GetLastError(), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "look at me");
  EXPECT_EQ(ui.boxes()[0].caption, "Comment in " + lib(work() / "c.zip"));
  EXPECT_EQ(texts_of(11).size(), 1u);
  EXPECT_EQ(read_host(work() / "c.zip"), before);
}

class DialogRunTest : public TorvikSandbox {};

TEST_F(DialogRunTest, WithoutCallbackTheDialogAsksAndEscapeKeepsEveryEntry) {
  platform::ScriptedUi ui;
  for (auto n : {"a", "b"}) make_file(std::string(n) + ".txt", "old");
  Torvik_ArchiveName(lib(work() / "d.zip").c_str());
  Torvik_Include("*.txt");
  Torvik_SaveStructure(0);
  ASSERT_EQ(Torvik(), 2);
  for (auto n : {"a", "b"}) make_file(std::string(n) + ".txt", "new");
  // With no callback, the overwrite question goes to the dialog.
  Torvik_InstallCallback(nullptr);
  // The answers are used in order: cancel for a.txt keeps its old entry, and yes for b.txt
  // replaces it. Each file gets its own dialog.
  ui.queue_dialog_answer(torvik32::overwrite_button_cancel);
  ui.queue_dialog_answer(torvik32::overwrite_button_yes);
  Torvik_ArchiveName(lib(work() / "d.zip").c_str());
  Torvik_Include("*.txt");
  Torvik_SaveStructure(0);
  EXPECT_EQ(Torvik(), 2);
  EXPECT_EQ(ui.dialogs().size(), 2u);
  auto files = contents(read_zip(read_host(work() / "d.zip")));
  EXPECT_EQ(files["a.txt"], "old");
  EXPECT_EQ(files["b.txt"], "new");
}

}  // namespace

namespace {

using namespace torvik_test;

// A run that sends the message kind in question, set up on an archive that
// holds a.txt ("old") with the comment "note".
struct AbortSetup {
  int kind;
  // Runs with the archive name already set, and adds the options that make the run send the chosen
  // kind.
  std::function<void(TorvikSandbox &)> prepare;  // options of the run that is aborted
};

class AbortAnyKind : public TorvikSandbox, public testing::WithParamInterface<AbortSetup> {};

TEST_P(AbortAnyKind, LeavesTheArchiveByteIdenticalAndNoTemporaryFile) {
  fs::path zip = work() / "k.zip";
  make_file("a.txt", "old");
  Torvik_ArchiveName(lib(zip).c_str());
  Torvik_Include("a.txt");
  Torvik_Comment("note");
  ASSERT_EQ(Torvik(), 1);
  std::string before = read_host(zip);
  make_file("a.txt", "new");
  make_file("b.txt", "b");
  messages().clear();
  replies()[GetParam().kind] = {255};
  Torvik_ArchiveName(lib(zip).c_str());
  GetParam().prepare(*this);
  Torvik();
  EXPECT_EQ(Torvik_GetLastError(), 255);
  // Checks that the kind was really sent, so the 255 came from answering it.
  EXPECT_FALSE(texts_of(GetParam().kind).empty()) << "the run never sent kind " << GetParam().kind;
  EXPECT_EQ(read_host(zip), before);
  EXPECT_TRUE(temp_folder_empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AbortAnyKind,
    testing::Values(AbortSetup{11, [](TorvikSandbox &) { Torvik_Include("b.txt"); }},
                    AbortSetup{18,
                               [](TorvikSandbox &) {
                                 Torvik_Include("*.txt");
                                 Torvik_Delete(1);
                               }},
                    AbortSetup{19,
                               [](TorvikSandbox &) {
                                 Torvik_Include("*.txt");
                                 Torvik_Delete(1);
                               }},
                    AbortSetup{24, [](TorvikSandbox &) { Torvik_Include("a.txt|b.txt"); }},
                    AbortSetup{23,
                               [](TorvikSandbox &) {
                                 // b.txt vanishes once a.txt has been replaced.
                                 Torvik_InstallCallback([](int32_t, int32_t kind, const char *text) -> int16_t {
                                   TorvikSandbox::messages().push_back({kind, text});
                                   // Removing b.txt after the first finished entry makes the run
                                   // warn with kind 23.
                                   if (kind == 13) std::remove("b.txt");
                                   // This callback replaces the sandbox's own, so it returns 255
                                   // itself for the warning.
                                   return kind == 23 ? 255 : 0;
                                 });
                                 Torvik_Overwrite(11);
                                 Torvik_Include("a.txt|b.txt");
                               }}),
    [](const testing::TestParamInfo<AbortSetup> &info) { return "Kind" + std::to_string(info.param.kind); });

}  // namespace

namespace {

using namespace torvik_test;

class SelectionRunTest : public TorvikSandbox {
 protected:
  // Returns the entry names in archive order.
  std::vector<std::string> names_in(const fs::path &zip) {
    std::vector<std::string> out;
    for (auto &e : read_zip(read_host(zip)).entries) out.push_back(e.name);
    return out;
  }
};

TEST_F(SelectionRunTest, FileFoundByTwoPatternsIsAddedOnce) {
  make_file("a.txt", "a");
  make_file("b.txt", "b");
  Torvik_ArchiveName(lib(work() / "s.zip").c_str());
  // a.txt is matched by three patterns, A.TXT included, since file names are matched regardless of
  // case. It is added only once, so the run counts 2.
  Torvik_Include("a.txt|*.txt|A.TXT");
  Torvik_SaveStructure(0);
  EXPECT_EQ(Torvik(), 2);
  EXPECT_EQ(names_in(work() / "s.zip"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(SelectionRunTest, DateFiltersTakeFilesByDay) {
  auto old_file = make_file("old.txt");
  auto new_file = make_file("new.txt");
  platform::set_dos_date_time(lib(old_file), (20u << 25) | (1u << 21) | (2u << 16));  // 2000-01-02
  platform::set_dos_date_time(lib(new_file), (23u << 25) | (3u << 21) | (5u << 16));  // 2003-03-05
  // "Newer" includes the given day: 2003-03-05 selects new.txt. "Older" excludes it and selects
  // only old.txt. Both forms of date, with dashes or with slashes and no leading zeros, are
  // accepted, and an accepted date makes the setter return 1.
  for (auto [newer, older, expected] :
       {std::tuple<const char *, const char *, const char *>{"2003-03-05", nullptr, "new.txt"},
        std::tuple<const char *, const char *, const char *>{nullptr, "2003-03-05", "old.txt"},
        std::tuple<const char *, const char *, const char *>{"2000/1/2", "2003/3/5", "old.txt"}}) {
    fs::remove(work() / "s.zip");
    Torvik_ArchiveName(lib(work() / "s.zip").c_str());
    Torvik_Include("*.txt");
    Torvik_SaveStructure(0);
    if (newer) {
      ASSERT_EQ(Torvik_IncludeFilesNewer(newer), 1);
    }
    if (older) {
      ASSERT_EQ(Torvik_IncludeFilesOlder(older), 1);
    }
    EXPECT_EQ(Torvik(), 1);
    EXPECT_EQ(names_in(work() / "s.zip"), std::vector<std::string>{expected});
  }
}

}  // namespace

// The untorvik command: listing, testing and extracting through the program,
// passwords, its exit statuses and its explained errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/traditional_crypt.h"
#include "zip_fixture.h"

namespace untorvik_test {
namespace {

// Runs the built untorvik binary through the shell inside a temporary folder and checks its exit
// status and the text it writes.
class UntorvikCommand : public testing::Test {
 protected:
  // Runs the command with `arguments` in the test's folder; the exit status.
  int run(const std::string &arguments, const std::string &input = "") {
    // Standard input is always this file and never a terminal. The overwrite, spanned set and
    // password tests rely on that.
    write_file(dir / "in.txt", input);
    // Only the two paths are quoted. The shell splits `arguments`, so patterns such as '*.txt'
    // must carry their own quotes.
    std::string command = "cd '" + dir.path().string() + "' && '" + std::string(TORVIK_BINARY_DIR) +
                          "/bin/untorvik' " + arguments + " >out.txt 2>err.txt <in.txt";
    int status = std::system(command.c_str());
    // std::system returns a wait status, and WEXITSTATUS takes the program's exit code out of it.
    return WEXITSTATUS(status);
  }
  std::string out() { return read_file(dir / "out.txt"); }
  std::string err() { return read_file(dir / "err.txt"); }

  TempFolder dir;
};

// A single run of each command over one archive. "-l" shows names and the comment, "-t" prints "OK
// name" per entry, and "-x -r" with '*.txt' extracts only the text entry, under its stored
// folders.
TEST_F(UntorvikCommand, ListsTestsAndExtracts) {
  write_file(dir / "a.zip", build_zip({{.name = "docs/readme.txt", .data = "hello", .method = 8},
                                       {.name = "b.bin", .data = std::string(300, 'b')}},
                                      "a comment"));
  EXPECT_EQ(run("-l a.zip"), 0);
  EXPECT_NE(out().find("docs/readme.txt"), std::string::npos);
  EXPECT_NE(out().find("a comment"), std::string::npos);
  EXPECT_EQ(run("-t a.zip"), 0);
  EXPECT_NE(out().find("OK b.bin"), std::string::npos);
  EXPECT_EQ(run("-x -r -d dest a.zip '*.txt'"), 0);
  EXPECT_EQ(read_file(dir / "dest" / "docs" / "readme.txt"), "hello");
  EXPECT_FALSE(std::filesystem::exists(dir / "dest" / "b.bin"));
}

TEST_F(UntorvikCommand, ExtractionRestoresStoredFoldersUnlessJunked) {
  write_file(dir / "a.zip", build_zip({{.name = "docs/notes/readme.txt", .data = "deep", .method = 8},
                                       {.name = "top.txt", .data = "top"}}));
  // "-d tree" restores the stored folders by default, two levels deep here.
  EXPECT_EQ(run("-x -d tree a.zip"), 0) << err();
  EXPECT_EQ(read_file(dir / "tree" / "docs" / "notes" / "readme.txt"), "deep");
  EXPECT_EQ(read_file(dir / "tree" / "top.txt"), "top");
  // Shown relative to the working folder, as typed.
  EXPECT_NE(out().find("extracted: tree/docs/notes/readme.txt"), std::string::npos) << out();
  // "-j" drops the stored folders, so both files land directly in "flat".
  EXPECT_EQ(run("-x -j -d flat a.zip"), 0) << err();
  EXPECT_EQ(read_file(dir / "flat" / "readme.txt"), "deep");
  EXPECT_EQ(read_file(dir / "flat" / "top.txt"), "top");
  EXPECT_FALSE(std::filesystem::exists(dir / "flat" / "docs"));
  // A pattern without "/" picks entries by name in either form.
  EXPECT_EQ(run("-x -d picked a.zip readme.txt"), 0) << err();
  EXPECT_EQ(read_file(dir / "picked" / "docs" / "notes" / "readme.txt"), "deep");
  EXPECT_FALSE(std::filesystem::exists(dir / "picked" / "top.txt"));
}

// A warning gives exit status 1 and an error gives 2. The standard error text names the code and
// its explanation.
TEST_F(UntorvikCommand, WarningsAndErrorsGiveTheirStatusAndText) {
  write_file(dir / "bad.zip", build_zip({{.name = "x", .data = "data", .wrong_crc = true}}));
  EXPECT_EQ(run("-t bad.zip"), 1);
  EXPECT_NE(err().find("warning 15: File has incorrect / invalid CRC value"), std::string::npos);
  EXPECT_EQ(run("-l missing.zip"), 2);
  EXPECT_NE(err().find("error 9: Cannot locate ZIP file / list file or it is empty"), std::string::npos);
}

TEST_F(UntorvikCommand, OverwriteOptionsDecideWithoutATerminal) {
  write_file(dir / "a.zip", build_zip({{.name = "f", .data = "new"}}));
  write_file(dir / "f", "old");
  run("-x a.zip");  // no terminal to ask: the file is kept
  EXPECT_EQ(read_file(dir / "f"), "old");
  // "-o" overwrites without asking, replacing "old" with "new" and exiting with 0.
  EXPECT_EQ(run("-x -o a.zip"), 0);
  EXPECT_EQ(read_file(dir / "f"), "new");
}

TEST_F(UntorvikCommand, ASpannedSetFailsClearlyWithoutATerminal) {
  // The first volume of a spanned set: its end record is on the last disk.
  write_file(dir / "first.zip", std::string("PK\x07\x08", 4) + std::string(200, 'x'));
  // Exit status 2, as for other errors, together with the explained message.
  EXPECT_EQ(run("-l first.zip"), 2);
  EXPECT_NE(err().find("its last disk is needed and there is no terminal to ask for it"), std::string::npos)
      << err();
}

// "--help" exits with 0. An unknown option, an empty command line and "-A 40" each exit with 3.
TEST_F(UntorvikCommand, HelpAndBadLines) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(out().find("usage: untorvik"), std::string::npos);
  EXPECT_EQ(run("-Z a.zip"), 3);
  EXPECT_EQ(run(""), 3);
  EXPECT_EQ(run("-A 40 a.zip"), 3);
}

TEST_F(UntorvikCommand, PasswordFromTheCommandLineOrStandardInput) {
  // A stored entry encrypted here: fixed header bytes, the CRC's high byte as check.
  const std::string data = "behind a password", password = "Sesame-7";
  // Ten fixed bytes and 'X' make 11 bytes. The CRC's high byte becomes the twelfth, and the
  // encryption header ends there.
  std::string plain = "0123456789X";
  plain += static_cast<char>(crc_of(data) >> 24);
  plain += data;
  common::TraditionalCrypt crypt;
  crypt.crypt_init(password);
  crypt.encrypt_buffer(reinterpret_cast<uint8_t *>(plain.data()), plain.size());
  write_file(dir / "e.zip", build_zip({{.name = "e.txt", .data = data, .flags = 1, .raw_data = plain}}));

  EXPECT_EQ(run("-t e.zip"), 2);  // and error 11: nothing was tested
  EXPECT_NE(err().find("warning 12: File is encryped (no password given): e.txt"), std::string::npos) << err();
  EXPECT_EQ(run("-P Sesame-8 -t e.zip"), 2);
  EXPECT_NE(err().find("warning 14: File is encryped (WRONG PASSWORD!): e.txt"), std::string::npos) << err();
  // The wrong password must not be echoed, not even partly.
  EXPECT_EQ(err().find("Sesame"), std::string::npos) << err();
  // The password is read from standard input, and the trailing newline is not part of it.
  EXPECT_EQ(run("--password-stdin -x -d dest e.zip", password + "\n"), 0) << err();
  EXPECT_EQ(read_file(dir / "dest" / "e.txt"), data);
  EXPECT_EQ(run("--password Sesame-7 -t e.zip"), 0) << err();
  EXPECT_EQ((out() + err()).find("Sesame"), std::string::npos);
  // Asking for a password on standard input and getting none is treated like a bad command line,
  // exiting with 3.
  EXPECT_EQ(run("--password-stdin -t e.zip", ""), 3);
}

}  // namespace
}  // namespace untorvik_test

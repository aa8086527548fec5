// The self-extractor at a terminal (a pseudo-terminal here): it asks before
// extracting, reads the password without showing it, and runs the archive's
// program only when the answer is yes.
#include <vector>

#include "sfx_test_support.h"
#include "terminal_session.h"

namespace {

using namespace sfx_test;
using terminal_session::TerminalSession;

// Fixture for the terminal tests: it adds a helper that builds the argument vector that each
// TerminalSession starts from.
class SfxTerminal : public SfxFixture {
 protected:
  // The archive's path becomes the first element and the caller's options follow in their given
  // order. An empty list gives a one-element command that runs the archive with no options.
  std::vector<std::string> command(const fs::path &archive, std::vector<std::string> options) {
    // The path goes in at begin(), so it comes before every option while the options keep their
    // order.
    options.insert(options.begin(), archive.string());
    return options;
  }
};

// With no options the self-extractor must print the target folder and ask before extracting. The
// count of 4 matches the four files make_tree writes: a.txt, empty.txt, sub/b.bin and
// sub/deeper/c.txt.
TEST_F(SfxTerminal, AsksBeforeExtractingAndANoExtractsNothing) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure");
  TerminalSession session(place(), temp(), command(archive, {}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("Extracting to " + place().string())) << session.output();
  ASSERT_TRUE(session.expect("Extract 4 entries to " + place().string() + "? [y/N]")) << session.output();
  session.type("n");
  // A "n" answer makes the run exit with status 255, and place() must still be empty afterwards.
  EXPECT_EQ(session.finish(), 255) << session.output();
  EXPECT_TRUE(fs::is_empty(place()));
}

// The --dest folder "out" receives the four extracted files, and running "touch ran.txt" there
// adds a fifth, so the tree below out counts 5.
TEST_F(SfxTerminal, PasswordIsNotShownAndTheProgramRunsOnYes) {
  make_tree();
  fs::path archive = build("app", "--sfx-structure --sfx-password --sfx-run touch --sfx-arguments ran.txt");
  TerminalSession session(place(), temp(), command(archive, {"--dest", "out"}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("? [y/N]")) << session.output();
  session.type("y");
  ASSERT_TRUE(session.expect("Password: ")) << session.output();
  session.type("hidden-word");
  ASSERT_TRUE(session.expect("The archive asks to run: touch ran.txt")) << session.output();
  ASSERT_TRUE(session.expect("Run it now? [y/N]")) << session.output();
  session.type("y");
  EXPECT_EQ(session.finish(), 0) << session.output();
  // The password is never shown: the text typed at the prompt must not appear anywhere in the
  // captured session output.
  EXPECT_EQ(session.output().find("hidden-word"), std::string::npos) << session.output();
  EXPECT_EQ(tree_of(place() / "out").size(), 5u);
  EXPECT_TRUE(fs::exists(place() / "out/ran.txt"));
}

// The local modes are read before the first prompt, so the comparison at the end is against the
// terminal as it was before the password read changed it.
TEST_F(SfxTerminal, CtrlCAtThePasswordPromptGivesTheTerminalItsModeBack) {
  make_tree();
  fs::path archive = build("app", "--sfx-password");
  TerminalSession session(place(), temp(), command(archive, {"--yes", "-d", "out"}));
  ASSERT_TRUE(session.started());
  auto before = session.initial_local_modes();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(session.expect("Password: ")) << session.output();
  ASSERT_TRUE(session.wait_for_hidden_input()) << session.output();
  // The byte 0x03 is Ctrl-C, which the terminal turns into SIGINT for the running process.
  session.press("\x03");
  EXPECT_EQ(session.finish_by_signal(), SIGINT) << session.output();
  EXPECT_EQ(session.local_modes(), before);
  EXPECT_FALSE(fs::exists(place() / "out"));
}

// --yes removes only the "Extract 4 entries" question. The run question is still asked, and an
// empty answer takes its default N, so only the four extracted files exist and no ran.txt.
TEST_F(SfxTerminal, ProgramIsNotRunOnNoAndYesSkipsOnlyTheFirstQuestion) {
  make_tree();
  fs::path archive = build("app", "--sfx-run touch --sfx-arguments ran.txt");
  TerminalSession session(place(), temp(), command(archive, {"--yes", "-d", "out"}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.expect("Run it now? [y/N]")) << session.output();
  session.type("");
  EXPECT_EQ(session.finish(), 0) << session.output();
  EXPECT_EQ(session.output().find("Extract 4 entries"), std::string::npos) << session.output();
  EXPECT_FALSE(fs::exists(place() / "out/ran.txt"));
  EXPECT_EQ(tree_of(place() / "out").size(), 4u);
}

}  // namespace

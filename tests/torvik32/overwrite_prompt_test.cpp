// The overwrite question: its date text, the dialog's text and answers
// (Escape and closing keep the entry), and the callback's reply.
#include <gtest/gtest.h>

#include "common/dos_date_time.h"
#include "overwrite_prompt.h"
#include "platform/scripted_ui.h"
#include "run_errors.h"
#include "torvik_state.h"

namespace {

// The archive name mixes "\" and "/", so the dialog-text test shows both turned into backslashes.
// The two sizes and DOS dates differ, so each half of the text can be told apart.
torvik32::OverwriteQuestion question() {
  torvik32::OverwriteQuestion q;
  q.archive_name = "C:\\a/b.zip";
  q.stored_name = "dir/f.txt";
  q.existing_size = 10;
  q.existing_date_time = common::make_dos_date_time(2003, 3, 5, 14, 7, 36);
  q.new_size = 20;
  q.new_date_time = common::make_dos_date_time(2004, 12, 25, 9, 5, 0);
  return q;
}

// The sender holds pointers to the members above it. Members are built in declaration order, so
// those fields exist before the sender and must stay declared ahead of it.
struct Harness {
  common::CallbackSlots slots;
  bool abort = false;
  int16_t error = 0, warning = 0;
  std::string archive = "C:\\a.zip";
  common::MessageSender sender{{common::DispatchRule::compression, 0, &slots, &abort, &archive, &error, &warning,
                                &torvik32::is_fatal_error}};
};

// The day and hour are padded to two places with a space (" 5", " 9"), and the minutes with a
// zero. Seconds are left out: the 36 seconds do not appear.
TEST(OverwritePrompt, DateTextHasPaddedDayAndHour) {
  EXPECT_EQ(common::prompt_date_text(common::make_dos_date_time(2003, 3, 5, 14, 7, 36)), " 5 March 2003 14:07");
}

TEST(OverwritePrompt, DialogTextNamesBothFilesWithBackslashes) {
  EXPECT_EQ(torvik32::overwrite_dialog_text(question()),
            "A file with this name already exists within the archive C:\\a\\b.zip. Do you wish to overwrite "
            "it?\n\nExisting file: dir\\f.txt\n10 bytes   5 March 2003 14:07\n\nNew file: dir\\f.txt\n20 bytes  "
            "25 December 2004  9:05");
}

struct ButtonCase {
  int command;
  uint16_t answer;
};

class DialogButtons : public testing::TestWithParam<ButtonCase> {};

// The scripted UI answers the next dialog with the queued button. The answer is returned and also
// stored in last, which starts at 2. Exactly one dialog is expected, from resource 101, moved,
// with the question text in item 200.
TEST_P(DialogButtons, GiveTheirAnswer) {
  platform::ScriptedUi ui;
  ui.queue_dialog_answer(GetParam().command);
  Harness h;
  uint16_t last = 2;
  EXPECT_EQ(torvik32::prompt_overwrite(question(), h.sender, h.slots, last), GetParam().answer);
  EXPECT_EQ(last, GetParam().answer);
  ASSERT_EQ(ui.dialogs().size(), 1u);
  EXPECT_EQ(ui.dialogs()[0].resource, 101);
  EXPECT_TRUE(ui.dialogs()[0].moved);
  EXPECT_EQ(ui.dialogs()[0].item_texts.at(200), torvik32::overwrite_dialog_text(question()));
}

INSTANTIATE_TEST_SUITE_P(Buttons, DialogButtons,
                         testing::Values(ButtonCase{torvik32::overwrite_button_yes, 0},
                                         ButtonCase{torvik32::overwrite_button_yes_to_all, 1},
                                         ButtonCase{torvik32::overwrite_button_no, 2},
                                         ButtonCase{torvik32::overwrite_button_no_to_all, 3},
                                         // Escape or closing the dialog: keep this entry.
                                         ButtonCase{torvik32::overwrite_button_cancel, 2}));

// Replies 3 to message kind 24 and 0 to any other kind.
int16_t reply_three(int32_t, int32_t kind, const char *) { return kind == 24 ? 3 : 0; }

// With a callback installed, its reply to the question becomes the answer and no dialog is opened.
TEST(OverwritePrompt, CallbackReplyIsTheAnswerAndNoDialogIsShown) {
  platform::ScriptedUi ui;
  Harness h;
  h.slots.install(&reply_three);
  uint16_t last = 2;
  EXPECT_EQ(torvik32::prompt_overwrite(question(), h.sender, h.slots, last), 3);
  EXPECT_TRUE(ui.dialogs().empty());
}

}  // namespace

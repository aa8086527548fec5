// Tests of the user-interface providers: the non-interactive default and the
// scripted provider, driven the way the libraries drive the overwrite dialog.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "platform/scripted_ui.h"
#include "platform/ui_provider.h"

namespace {

using platform::ScriptedUi;

// A dialog procedure shaped like the overwrite dialog's: on init it sets the
// text item from init_param and centres the dialog; a button ends the dialog
// with the overwrite answer 0..3. Button 99 is ignored, as an unknown
// command would be.
intptr_t PLATFORM_CALL overwrite_procedure(void *dialog, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Every call goes through platform::ui(), so the procedure talks to whichever provider is in
  // force, scripted or default.
  platform::UiProvider &ui = platform::ui();
  if (message == platform::dialog_init) {
    // lparam carries the init_param given to dialog_box, here the prompt text.
    ui.set_dialog_item_text(dialog, platform::item_overwrite_text, reinterpret_cast<const char *>(lparam));
    platform::Rect desk = ui.desktop_rect(), own = ui.window_rect(dialog);
    // Centring with integer division: with desk.right 800 and a dialog 300 wide, x is (800 - 300)
    // / 2 = 250.
    ui.move_window(dialog, (desk.right - (own.right - own.left)) / 2, (desk.bottom - (own.bottom - own.top)) / 2);
    return 1;
  }
  if (message == platform::dialog_command) {
    switch (wparam) {
      case platform::button_yes: ui.end_dialog(dialog, 0); return 1;
      case platform::button_yes_to_all: ui.end_dialog(dialog, 1); return 1;
      case platform::button_no: ui.end_dialog(dialog, 2); return 1;
      case platform::button_no_to_all: ui.end_dialog(dialog, 3); return 1;
      // Returning 0 without end_dialog leaves the dialog running, so the provider must deliver
      // another command.
      default: return 0;
    }
  }
  return 0;
}

// Never calls end_dialog, so a provider has to give up on it by itself; the tests expect -1 then.
intptr_t PLATFORM_CALL never_ending_procedure(void *, uint32_t, uintptr_t, intptr_t) { return 0; }

// Passed as init_param; its address is compared with the recorded one and its text with the item
// text.
const char prompt[] = "A file with this name already exists.";

struct BoxCase {
  unsigned style;
  int answer;
};

// Lets gtest print a failing parameter by its style.
std::ostream &operator<<(std::ostream &out, const BoxCase &c) { return out << "style " << c.style; }

class DefaultBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(DefaultBoxes, AnswerWithoutAPerson) {
  // Without a person the answers are: ok only gives ok, ok/cancel gives cancel, yes/no and
  // yes/no/cancel give no; icon bits do not change the answer.
  EXPECT_EQ(platform::default_ui().message_box(nullptr, "text", "caption", GetParam().style), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DefaultBoxes,
    testing::Values(BoxCase{platform::box_ok, platform::answer_ok},
                    BoxCase{platform::box_ok | platform::box_icon_information, platform::answer_ok},
                    BoxCase{platform::box_ok_cancel, platform::answer_cancel},
                    BoxCase{platform::box_ok_cancel | platform::box_icon_warning, platform::answer_cancel},
                    BoxCase{platform::box_yes_no, platform::answer_no},
                    BoxCase{platform::box_yes_no | platform::box_icon_question, platform::answer_no},
                    BoxCase{platform::box_yes_no_cancel, platform::answer_no}));

TEST(DefaultUi, IsInForceWhenNothingIsInstalled) {
  // Resetting first keeps the test independent of any provider a previous test left installed.
  platform::install_ui(nullptr);
  EXPECT_EQ(&platform::ui(), &platform::default_ui());
}

TEST(DefaultUi, OverwriteDialogAnswersNo) {
  platform::install_ui(nullptr);
  // 2 is the result overwrite_procedure gives for button_no, so the default provider chose No.
  EXPECT_EQ(platform::ui().dialog_box(nullptr, platform::dialog_overwrite, nullptr, &overwrite_procedure,
                                      reinterpret_cast<intptr_t>(prompt)),
            2);
}

TEST(DefaultUi, DialogThatCannotRunOrNeverEndsGivesMinusOne) {
  // A null procedure cannot run, and a procedure that never ends is abandoned; both give -1.
  EXPECT_EQ(platform::default_ui().dialog_box(nullptr, platform::dialog_overwrite, nullptr, nullptr, 0), -1);
  EXPECT_EQ(platform::default_ui().dialog_box(nullptr, platform::dialog_overwrite, nullptr, &never_ending_procedure, 0),
            -1);
}

TEST(ScriptedUi, InstallsItselfWhileAlive) {
  {
    ScriptedUi scripted;
    EXPECT_EQ(&platform::ui(), &scripted);
  }
  EXPECT_EQ(&platform::ui(), &platform::default_ui());
}

TEST(ScriptedUi, RecordsBoxesAndAnswersFromTheQueueThenAsTheDefault) {
  ScriptedUi scripted;
  // The two queued answers serve the first two boxes in order; the third and fourth boxes fall
  // back to the default answers, no for yes/no and cancel for ok/cancel.
  scripted.queue_box_answer(platform::answer_ok);
  scripted.queue_box_answer(platform::answer_yes);
  int owner = 0;
  EXPECT_EQ(platform::ui().message_box(&owner, "Insert disk 2", "Disk change", platform::box_ok_cancel),
            platform::answer_ok);
  EXPECT_EQ(platform::ui().message_box(nullptr, "Overwrite?", "Warning", platform::box_yes_no), platform::answer_yes);
  EXPECT_EQ(platform::ui().message_box(nullptr, "Again?", "Warning", platform::box_yes_no), platform::answer_no);
  EXPECT_EQ(platform::ui().message_box(nullptr, "Disk?", "Disk change", platform::box_ok_cancel),
            platform::answer_cancel);
  // Boxes answered by the default are recorded too, giving four records.
  ASSERT_EQ(scripted.boxes().size(), 4u);
  EXPECT_EQ(scripted.boxes()[0].owner, &owner);
  EXPECT_EQ(scripted.boxes()[0].text, "Insert disk 2");
  EXPECT_EQ(scripted.boxes()[0].caption, "Disk change");
  EXPECT_EQ(scripted.boxes()[0].style, unsigned(platform::box_ok_cancel));
  EXPECT_EQ(scripted.boxes()[1].answer, platform::answer_yes);
  EXPECT_EQ(scripted.boxes()[3].answer, platform::answer_cancel);
}

struct DialogCase {
  int button;
  intptr_t answer;
};

std::ostream &operator<<(std::ostream &out, const DialogCase &c) { return out << "button " << c.button; }

class ScriptedDialog : public testing::TestWithParam<DialogCase> {};

TEST_P(ScriptedDialog, AnswersWithTheQueuedButton) {
  ScriptedUi scripted;
  scripted.queue_dialog_answer(GetParam().button);
  int instance = 0, owner = 0;
  EXPECT_EQ(platform::ui().dialog_box(&instance, platform::dialog_overwrite, &owner, &overwrite_procedure,
                                      reinterpret_cast<intptr_t>(prompt)),
            GetParam().answer);
  ASSERT_EQ(scripted.dialogs().size(), 1u);
  // The record holds the arguments as given (pointers compared by address), the text the procedure
  // set on init, every command delivered, whether move_window was called, and the result.
  const ScriptedUi::DialogRecord &record = scripted.dialogs()[0];
  EXPECT_EQ(record.instance, &instance);
  EXPECT_EQ(record.owner, &owner);
  EXPECT_EQ(record.resource, platform::dialog_overwrite);
  EXPECT_EQ(record.init_param, reinterpret_cast<intptr_t>(prompt));
  EXPECT_EQ(record.item_texts.at(platform::item_overwrite_text), prompt);
  EXPECT_EQ(record.commands, std::vector<int>{GetParam().button});
  EXPECT_TRUE(record.moved);
  EXPECT_EQ(record.result, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ScriptedDialog,
                         testing::Values(DialogCase{platform::button_yes, 0}, DialogCase{platform::button_yes_to_all, 1},
                                         DialogCase{platform::button_no, 2}, DialogCase{platform::button_no_to_all, 3}));

TEST(ScriptedUi, IgnoredCommandIsFollowedByTheNextAnswer) {
  ScriptedUi scripted;
  // The procedure ignores 99, so the dialog keeps running and the next queued button ends it with
  // 3; the third queued answer stays for the next dialog.
  scripted.queue_dialog_answer(99);
  scripted.queue_dialog_answer(platform::button_no_to_all);
  scripted.queue_dialog_answer(platform::button_yes);  // left for the next dialog
  EXPECT_EQ(platform::ui().dialog_box(nullptr, 101, nullptr, &overwrite_procedure, reinterpret_cast<intptr_t>(prompt)),
            3);
  EXPECT_EQ(scripted.dialogs()[0].commands, (std::vector<int>{99, platform::button_no_to_all}));
  EXPECT_EQ(platform::ui().dialog_box(nullptr, 101, nullptr, &overwrite_procedure, reinterpret_cast<intptr_t>(prompt)),
            0);
  // Once the queue is empty, this button replaces No as the answer.
  scripted.set_default_dialog_answer(platform::button_yes_to_all);
  EXPECT_EQ(platform::ui().dialog_box(nullptr, 101, nullptr, &overwrite_procedure, reinterpret_cast<intptr_t>(prompt)),
            1);
  EXPECT_EQ(scripted.dialogs().size(), 3u);
}

TEST(ScriptedUi, EmptyQueueAnswersNoAndANeverEndingDialogGivesUp) {
  ScriptedUi scripted;
  // With nothing queued the scripted provider presses button_no, which the procedure turns into 2.
  EXPECT_EQ(platform::ui().dialog_box(nullptr, 101, nullptr, &overwrite_procedure, reinterpret_cast<intptr_t>(prompt)),
            2);
  EXPECT_EQ(platform::ui().dialog_box(nullptr, 101, nullptr, &never_ending_procedure, 0), -1);
  EXPECT_EQ(scripted.dialogs()[1].result, -1);
  // Commands were delivered before the provider gave up on the dialog that never ends.
  EXPECT_FALSE(scripted.dialogs()[1].commands.empty());
}

TEST(ScriptedUi, HandlesOfClosedDialogsAreIgnored) {
  ScriptedUi scripted;
  int not_a_dialog = 0;
  // These handles belong to no open dialog: the calls do nothing, window_rect has zero width and
  // no dialog record is made.
  platform::ui().set_dialog_item_text(&not_a_dialog, 200, "ignored");
  platform::ui().end_dialog(&not_a_dialog, 5);
  platform::Rect rect = platform::ui().window_rect(&not_a_dialog);
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_TRUE(scripted.dialogs().empty());
}

TEST(ScriptedUi, BoxActionRunsBeforeTheAnswerIsReturned) {
  ScriptedUi scripted;
  int disks_inserted = 0;
  std::string seen;
  // The action runs inside message_box, so the counter is already 1 when the answer comes back.
  scripted.on_box([&](const ScriptedUi::BoxRecord &box) {
    ++disks_inserted;
    seen = box.caption;
  });
  scripted.queue_box_answer(platform::answer_ok);
  EXPECT_EQ(platform::ui().message_box(nullptr, "Insert a new diskette", "Disk change", platform::box_ok_cancel),
            platform::answer_ok);
  EXPECT_EQ(disks_inserted, 1);
  EXPECT_EQ(seen, "Disk change");
}

TEST(ScriptedUi, RecordsWindowTextsAndCountsPumps) {
  ScriptedUi scripted;
  int window = 0;
  int aborted = 0;
  // The action runs on each pump_messages call, matching pump_count.
  scripted.on_pump([&] { ++aborted; });
  platform::ui().set_window_text(&window, "Zipping a.txt, 50% done.");
  platform::ui().pump_messages();
  platform::ui().pump_messages();
  ASSERT_EQ(scripted.window_texts().size(), 1u);
  // Each entry pairs the window pointer with the text set on it.
  EXPECT_EQ(scripted.window_texts()[0].first, &window);
  EXPECT_EQ(scripted.window_texts()[0].second, "Zipping a.txt, 50% done.");
  EXPECT_EQ(scripted.pump_count(), 2);
  EXPECT_EQ(aborted, 2);
}

}  // namespace

// Message framing and both dispatch rules: where a message goes, the "/" rule
// of the compression library, message pumping of the decompression library,
// abort by reply 255 or by the abort flag (ErrorReport exempt), and the
// sender's error path.
#include "common/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_ui.h"

namespace {

// One recorded callback call; user stays 0 for the plain callback, which takes no user value.
struct Received {
  int library, kind;
  std::string text;
  intptr_t user;
};
// The callbacks are free functions, so they report through these globals, which SetUp resets
// before each test.
std::vector<Received> received;
int16_t next_reply = 0;
int reply_to_kind = -1;  // only this kind gets next_reply; -1 = every kind

int16_t plain_callback(int32_t library, int32_t kind, const char *text) {
  received.push_back({library, kind, text, 0});
  // Answers next_reply only for the chosen kind and 0 for others, so a test can make just one kind
  // of message answer 255.
  return (reply_to_kind < 0 || reply_to_kind == kind) ? next_reply : 0;
}

int16_t ex_callback(int32_t library, int32_t kind, const char *text, intptr_t user) {
  received.push_back({library, kind, text, user});
  return (reply_to_kind < 0 || reply_to_kind == kind) ? next_reply : 0;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    next_reply = 0;
    reply_to_kind = -1;
  }
  // The field text goes in as a single %s argument, so any % in it is not read as a format
  // directive.
  common::MessageBuffer compose(int library, int kind, const char *fields) {
    common::MessageBuffer b;
    b.begin(library, kind);
    b.append("%s", fields);
    return b;
  }
  // slots starts with neither callback nor window; abort_flag is handed to each dispatch; ui is
  // queried for window texts and message pump counts.
  common::CallbackSlots slots;
  bool abort_flag = false;
  platform::ScriptedUi ui;
};

TEST_F(Messages, FrameIsLibraryDigitAndKindInThreeColumns) {
  common::MessageBuffer b;
  b.begin(0, 22);
  // The frame is the library digit, a bar, the kind right-aligned in three columns and a bar: 22
  // gives " 22", 5 gives "  5".
  EXPECT_STREQ(b.c_str(), "0| 22|");
  b.begin(1, 5);
  EXPECT_STREQ(b.c_str(), "1|  5|");
}

TEST_F(Messages, CompressionRuleTurnsSlashesIntoBackslashes) {
  slots.install(plain_callback);
  auto b = compose(0, common::EntryDeleting, "dir/sub/a.txt|");
  common::dispatch_message(common::DispatchRule::compression, 0, slots, common::EntryDeleting, b, abort_flag);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].library, 0);
  EXPECT_EQ(received[0].kind, common::EntryDeleting);
  EXPECT_EQ(received[0].text, "dir\\sub\\a.txt|");
  EXPECT_EQ(ui.pump_count(), 0);
}

TEST_F(Messages, DecompressionRuleKeepsTextAndPumpsAfterEachMessage) {
  slots.install(plain_callback);
  auto b = compose(1, common::EntryListed, "a/b|");
  common::dispatch_message(common::DispatchRule::decompression, 1, slots, common::EntryListed, b, abort_flag);
  // The same buffer goes out twice; the decompression rule keeps / as it is and pumps once per
  // message, hence a count of 2.
  common::dispatch_message(common::DispatchRule::decompression, 1, slots, common::EntryListed, b, abort_flag);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].library, 1);
  EXPECT_EQ(received[0].text, "a/b|");
  EXPECT_EQ(ui.pump_count(), 2);
}

TEST_F(Messages, InstallingOneCallbackKindRemovesTheOther) {
  int marker = 0;
  slots.install(plain_callback);
  // Installing the extended callback replaces the plain one, so this dispatch reaches only
  // ex_callback; installing the plain one again clears callback_ex.
  slots.install_ex(ex_callback, reinterpret_cast<intptr_t>(&marker));
  auto b = compose(0, 10, "x|");
  common::dispatch_message(common::DispatchRule::compression, 0, slots, 10, b, abort_flag);
  ASSERT_EQ(received.size(), 1u);
  // The user value is pointer-sized and comes back unchanged.
  EXPECT_EQ(received[0].user, reinterpret_cast<intptr_t>(&marker));
  slots.install(plain_callback);
  EXPECT_EQ(slots.callback_ex, nullptr);
}

TEST_F(Messages, WindowReceivesWholeTextWhenNoCallback) {
  int window = 0;
  slots.window = &window;
  auto b = compose(1, 21, "a|b|");
  // With only a window set, it gets the whole framed text, header included, and the reply is 0.
  auto r = common::dispatch_message(common::DispatchRule::decompression, 1, slots, 21, b, abort_flag);
  EXPECT_EQ(r.reply, 0);
  ASSERT_EQ(ui.window_texts().size(), 1u);
  EXPECT_EQ(ui.window_texts()[0].first, &window);
  EXPECT_EQ(ui.window_texts()[0].second, "1| 21|a|b|");
}

TEST_F(Messages, NothingInstalledIsSilent) {
  // With neither callback nor window, nothing is sent, the reply is 0 and there is no abort.
  auto b = compose(0, 12, "x|");
  auto r = common::dispatch_message(common::DispatchRule::compression, 0, slots, 12, b, abort_flag);
  EXPECT_EQ(r.reply, 0);
  EXPECT_FALSE(r.abort);
  EXPECT_TRUE(ui.window_texts().empty());
}

struct AbortCase {
  common::DispatchRule rule;
  int kind;
  int16_t reply;
  bool flag;
  bool expect_abort;
};

class AbortRules : public Messages, public ::testing::WithParamInterface<AbortCase> {};

// Each case sets the reply and the abort flag before one dispatch; abort must match the table, and
// the reply comes back unchanged either way.
TEST_P(AbortRules, ReplyAndFlagEndTheRunExceptForErrorReports) {
  const auto &c = GetParam();
  slots.install(plain_callback);
  next_reply = c.reply;
  abort_flag = c.flag;
  auto b = compose(0, c.kind, "x|");
  auto r = common::dispatch_message(c.rule, 0, slots, c.kind, b, abort_flag);
  EXPECT_EQ(r.abort, c.expect_abort);
  EXPECT_EQ(r.reply, c.reply);
}

// By these cases kind 22 never aborts, whether by reply 255 or by the flag; any other kind aborts
// on reply 255 or a set flag, but not on 254.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbortRules,
    ::testing::Values(AbortCase{common::DispatchRule::compression, 12, 255, false, true},
                      AbortCase{common::DispatchRule::compression, 12, 254, false, false},
                      AbortCase{common::DispatchRule::compression, 22, 255, false, false},
                      AbortCase{common::DispatchRule::compression, 22, 0, true, false},
                      AbortCase{common::DispatchRule::compression, 13, 0, true, true},
                      AbortCase{common::DispatchRule::decompression, 14, 255, false, true},
                      AbortCase{common::DispatchRule::decompression, 22, 255, true, false},
                      AbortCase{common::DispatchRule::decompression, 24, 2, true, true}));

// A message that reaches only the window does not abort, even for kind 12.
TEST_F(Messages, WindowReplyNeverAborts) {
  int window = 0;
  slots.window = &window;
  auto b = compose(0, 12, "x|");
  auto r = common::dispatch_message(common::DispatchRule::compression, 0, slots, 12, b, abort_flag);
  EXPECT_FALSE(r.abort);
}

class Sender : public Messages {
 protected:
  // Code 4 is the only code this fixture treats as fatal; the sender uses it to decide whether an
  // error unwinds.
  static bool fatal(int16_t code) { return code == 4; }
  common::MessageSender make(common::DispatchRule rule, int library) {
    // The sender holds pointers to the fixture's slots, abort flag, archive name and last error
    // and warning, so the tests read those fields after each call.
    return common::MessageSender({rule, library, &slots, &abort_flag, &archive, &last_error, &last_warning, fatal});
  }
  std::string archive = "C:\\a.zip";
  int16_t last_error = 0, last_warning = 0;
};

TEST_F(Sender, ReplyOf255EndsRunWithErrorReport255) {
  slots.install(plain_callback);
  next_reply = 255;
  // Only kind 12 is answered 255, so the error report that follows gets 0.
  reply_to_kind = 12;
  auto sender = make(common::DispatchRule::compression, 0);
  sender.begin(12);
  sender.buffer().append("x|");
  try {
    // The 255 reply makes send report error 255 as a kind 22 message of archive, an empty name and
    // the code, then throw FatalError carrying 255.
    sender.send(12);
    FAIL() << "the run went on";
  } catch (const common::FatalError &e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(last_error, 255);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].kind, 22);
  EXPECT_EQ(received[1].text, "C:\\a.zip||255|");
}

TEST_F(Sender, ErrorReportAnswered255CausesNoSecondError) {
  slots.install(plain_callback);
  next_reply = 255;
  auto sender = make(common::DispatchRule::decompression, 1);
  // The report itself is kind 22, which a 255 reply never aborts, so exactly one message goes out
  // and nothing is thrown.
  EXPECT_NO_THROW(sender.error(11, "C:\\a.zip"));
  EXPECT_EQ(last_error, 11);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "C:\\a.zip|C:\\a.zip|11|");
}

TEST_F(Sender, FatalCodeUnwindsAndWarningsDoNot) {
  slots.install(plain_callback);
  auto sender = make(common::DispatchRule::compression, 0);
  sender.warning(2, "C:\\x/y.txt");
  EXPECT_EQ(last_warning, 2);
  EXPECT_EQ(received.back().kind, 23);
  EXPECT_EQ(received.back().text, "C:\\a.zip|C:\\x\\y.txt|2|");
  EXPECT_THROW(sender.error(4, ""), common::FatalError);
  EXPECT_EQ(last_error, 4);
}

TEST_F(Sender, AbortFlagSetByTheCallbackStopsAtThatMessage) {
  // A lambda with no captures converts to the plain function pointer install takes, so it reaches
  // the fixture's flag through this static.
  static bool *flag = nullptr;
  flag = &abort_flag;
  slots.install([](int32_t, int32_t kind, const char *) -> int16_t {
    if (kind == 13 && flag) *flag = true;
    return 0;
  });
  auto sender = make(common::DispatchRule::compression, 0);
  sender.begin(12);
  EXPECT_NO_THROW(sender.send(12));
  sender.begin(13);
  // The flag is set while message 13 is handled, so this send, not a later one, sees it and ends
  // the run with error 255.
  EXPECT_THROW(sender.send(13), common::FatalError);
  EXPECT_EQ(last_error, 255);
}

TEST_F(Messages, LongTextIsCutToTheBufferNotOverrun) {
  common::MessageBuffer b;
  b.begin(0, 11);
  std::string big(5000, 'x');
  // append returns false when the text does not fit, and the buffer keeps message_buffer_size - 1
  // characters plus the terminator.
  EXPECT_FALSE(b.append("%s", big.c_str()));
  EXPECT_EQ(b.length(), common::message_buffer_size - 1);
  EXPECT_EQ(std::string(b.c_str()).size(), common::message_buffer_size - 1);
}

TEST_F(Messages, AppendBytesHonoursItsLimit) {
  common::MessageBuffer b;
  b.begin(0, 11);
  std::string comment(2000, 'c');
  // The limit of 1024 caps the whole buffer, the six header characters included, at 1023
  // characters.
  b.append_bytes(comment.data(), comment.size(), 1024);
  EXPECT_EQ(b.length(), 1023u);
}

}  // namespace

// Callback messages shared by both libraries: the kinds, the 2,048-byte
// message buffer, the callback slots kept in each state record, the two
// dispatch rules, and the sender that turns errors, warnings and abort
// requests into messages and run endings.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "torvik_common.h"

namespace common {

using MessageCallback = int16_t (*)(int32_t library, int32_t kind, const char *text);
using MessageCallbackEx = int16_t (*)(int32_t library, int32_t kind, const char *text, intptr_t user_value);

// The kinds by the names the system gives them; their numbers are the public
// ones of torvik_common.h, which callers of both libraries see.
enum MessageKind : int {
  DirectoryScan = TORVIK_MSG_DIRECTORY_SCAN,
  ArchiveComment = TORVIK_MSG_ARCHIVE_COMMENT,
  EntryProgress = TORVIK_MSG_ENTRY_PROGRESS,
  EntryDone = TORVIK_MSG_ENTRY_DONE,
  ExtractProgress = TORVIK_MSG_EXTRACT_PROGRESS,
  EntryExtracted = TORVIK_MSG_ENTRY_EXTRACTED,
  TestProgress = TORVIK_MSG_TEST_PROGRESS,
  EntryTested = TORVIK_MSG_ENTRY_TESTED,
  EntryDeleting = TORVIK_MSG_ENTRY_DELETING,
  EntryDeleted = TORVIK_MSG_ENTRY_DELETED,
  DiskChange = TORVIK_MSG_DISK_CHANGE,
  EntryListed = TORVIK_MSG_ENTRY_LISTED,
  ErrorReport = TORVIK_MSG_ERROR_REPORT,
  WarningReport = TORVIK_MSG_WARNING_REPORT,
  OverwritePrompt = TORVIK_MSG_OVERWRITE_PROMPT,
  ArchiveReplacing = TORVIK_MSG_ARCHIVE_REPLACING,
  ArchiveReplaced = TORVIK_MSG_ARCHIVE_REPLACED,
};

enum : int { compression_library = TORVIK_LIBRARY_COMPRESSION, decompression_library = TORVIK_LIBRARY_DECOMPRESSION };

// Reply to an abort: any message but ErrorReport answered with it ends the run.
constexpr int16_t abort_reply = TORVIK_REPLY_ABORT;
constexpr int16_t error_aborted = TORVIK_ERROR_ABORTED;

constexpr std::size_t message_buffer_size = 2048;
// Callbacks receive the text after the "%1u|%3u|" frame.
constexpr std::size_t message_frame_length = 6;

// Every message is composed here with printf-style formatting; the text is
// always zero-terminated and cut to the buffer rather than overrun.
class MessageBuffer {
 public:
  MessageBuffer() { text_[0] = '\0'; }
  // Starts a message with its "%1u|%3u|" frame.
  void begin(int library, int kind);
  // Appends formatted text; returns false when it had to be cut.
  bool append(const char *format, ...) __attribute__((format(printf, 2, 3)));
  bool append_v(const char *format, va_list args);
  // Appends raw bytes (a comment or an extra block), cut to fit `limit` bytes
  // including the terminating zero (never more than the buffer).
  void append_bytes(const void *data, std::size_t size, std::size_t limit = message_buffer_size);
  void clear() {
    length_ = 0;
    text_[0] = '\0';
  }
  char *data() { return text_.data(); }
  const char *c_str() const { return text_.data(); }
  std::size_t length() const { return length_; }

 private:
  std::array<char, message_buffer_size> text_;
  std::size_t length_ = 0;
};

// The callback, Ex callback with its user value, and the window that receives
// the whole text when no callback is installed. Installing one kind of callback
// removes the other.
struct CallbackSlots {
  MessageCallback callback = nullptr;
  MessageCallbackEx callback_ex = nullptr;
  intptr_t user_value = 0;
  void *window = nullptr;
  void *parent_window = nullptr;

  void install(MessageCallback cb) {
    callback = cb;
    callback_ex = nullptr;
  }
  void install_ex(MessageCallbackEx cb, intptr_t user) {
    callback_ex = cb;
    user_value = user;
    callback = nullptr;
  }
  bool has_callback() const { return callback != nullptr || callback_ex != nullptr; }
};

// Compression: every "/" becomes "\" before delivery; decompression: the text
// is left alone and the caller's window messages are pumped after each message.
enum class DispatchRule { compression, decompression };

struct DispatchResult {
  int16_t reply = 0;
  bool abort = false;  // the run must end with error 255
};

// Delivers the composed message of `kind` in `buffer`. `abort_flag` is read
// after delivery, so a callback that sets it stops the run at this message.
// ErrorReport is exempt from both abort rules.
DispatchResult dispatch_message(DispatchRule rule, int library, const CallbackSlots &slots, int kind,
                                MessageBuffer &buffer, const bool &abort_flag);

// A fatal error unwinding to the run entry, which ends the run through its
// single end step. Never crosses the C API.
struct FatalError {
  int16_t code;
};

// Sends one library's messages during a run and records its errors and
// warnings. Error codes listed as fatal end the run by throwing FatalError
// after they are reported.
class MessageSender {
 public:
  struct Config {
    DispatchRule rule;
    int library;
    const CallbackSlots *slots;
    const bool *abort_flag;
    const std::string *archive_name;  // the first field of error and warning reports
    int16_t *last_error;
    int16_t *last_warning;
    bool (*is_fatal)(int16_t code);
  };

  explicit MessageSender(const Config &config) : config_(config) {}

  MessageBuffer &buffer() { return buffer_; }

  // Starts a message of `kind` in the buffer.
  void begin(int kind) { buffer_.begin(config_.library, kind); }

  // Delivers the message in the buffer; an abort request becomes error 255,
  // which ends the run. Returns the reply.
  int16_t send(int kind);

  // Called with the kind of every message send() delivers, just before; the
  // run follows its own steps with it. None by default; empty removes it.
  void set_observer(std::function<void(int kind)> observer) { observer_ = std::move(observer); }

  // Reports an error (ErrorReport) and stores it as the last error; ends the run
  // when the code is fatal.
  void error(int16_t code, const std::string &detail);
  // Reports a warning (WarningReport) and stores it as the last warning.
  void warning(int16_t code, const std::string &detail);

 private:
  void report(int kind, int16_t code, const std::string &detail);

  Config config_;
  MessageBuffer buffer_;
  std::function<void(int kind)> observer_;
};

}  // namespace common

// Message framing and the two dispatch rules: where a message goes (callback,
// window or nowhere), how its reply is read, and when it ends the run.
#include "common/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui_provider.h"

namespace common {

void MessageBuffer::begin(int library, int kind) {
  clear();
  append("%1u|%3u|", static_cast<unsigned>(library), static_cast<unsigned>(kind));
}

bool MessageBuffer::append(const char *format, ...) {
  va_list args;
  va_start(args, format);
  bool whole = append_v(format, args);
  va_end(args);
  return whole;
}

bool MessageBuffer::append_v(const char *format, va_list args) {
  std::size_t room = text_.size() - length_;
  int written = std::vsnprintf(text_.data() + length_, room, format, args);
  if (written < 0) {
    text_[length_] = '\0';
    return false;
  }
  if (static_cast<std::size_t>(written) >= room) {
    length_ = text_.size() - 1;
    return false;
  }
  length_ += static_cast<std::size_t>(written);
  return true;
}

void MessageBuffer::append_bytes(const void *data, std::size_t size, std::size_t limit) {
  limit = std::min(limit, text_.size());
  if (length_ + 1 >= limit) return;
  std::size_t n = std::min(size, limit - 1 - length_);
  std::memcpy(text_.data() + length_, data, n);
  length_ += n;
  text_[length_] = '\0';
}

DispatchResult dispatch_message(DispatchRule rule, int library, const CallbackSlots &slots, int kind,
                                MessageBuffer &buffer, const bool &abort_flag) {
  DispatchResult result;
  char *text = buffer.data();
  if (rule == DispatchRule::compression) std::replace(text, text + buffer.length(), '/', '\\');

  // The frame is always complete (it is written first), so the text after it exists.
  const char *fields = text + std::min(buffer.length(), message_frame_length);
  bool called = false;
  if (slots.callback) {
    result.reply = slots.callback(library, kind, fields);
    called = true;
  } else if (slots.callback_ex) {
    result.reply = slots.callback_ex(library, kind, fields, slots.user_value);
    called = true;
  } else if (slots.window) {
    platform::ui().set_window_text(slots.window, text);
  }

  if (called && result.reply == abort_reply && kind != ErrorReport) result.abort = true;
  if (rule == DispatchRule::decompression) platform::ui().pump_messages();
  if (abort_flag && kind != ErrorReport) result.abort = true;
  return result;
}

int16_t MessageSender::send(int kind) {
  if (observer_) observer_(kind);
  DispatchResult r = dispatch_message(config_.rule, config_.library, *config_.slots, kind, buffer_,
                                      *config_.abort_flag);
  if (r.abort) error(error_aborted, "");
  return r.reply;
}

void MessageSender::report(int kind, int16_t code, const std::string &detail) {
  begin(kind);
  buffer_.append("%s|%s|%i|", config_.archive_name ? config_.archive_name->c_str() : "", detail.c_str(),
                 static_cast<int>(code));
  // Reports are never aborted themselves; a warning answered with 255 still ends the run.
  DispatchResult r = dispatch_message(config_.rule, config_.library, *config_.slots, kind, buffer_,
                                      *config_.abort_flag);
  if (kind == WarningReport && r.abort) error(error_aborted, "");
}

void MessageSender::error(int16_t code, const std::string &detail) {
  // The compression library records the code before it reports it, the
  // decompression library after; a callback reading the last error sees that.
  if (config_.rule == DispatchRule::compression) *config_.last_error = code;
  report(ErrorReport, code, detail);
  *config_.last_error = code;
  if (code == error_aborted || (config_.is_fatal && config_.is_fatal(code))) throw FatalError{code};
}

void MessageSender::warning(int16_t code, const std::string &detail) {
  if (config_.rule == DispatchRule::compression) *config_.last_warning = code;
  report(WarningReport, code, detail);
  *config_.last_warning = code;
}

}  // namespace common

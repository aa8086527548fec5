// The provider in force and the non-interactive default provider, which
// answers every box and dialog as a run without a person needs.
#include "platform/ui_provider.h"

#include <atomic>
#include <vector>

#include "dialog_session.h"

namespace platform {

namespace {

class DefaultUi : public UiProvider {
 public:
  int message_box(void *, const std::string &, const std::string &, unsigned style) override {
    switch (style & box_buttons_mask) {
      case box_ok: return answer_ok;
      case box_yes_no:
      case box_yes_no_cancel: return answer_no;
      default: return answer_cancel;  // disk prompts: nobody can change the disk
    }
  }

  intptr_t dialog_box(void *, int, void *, DialogProcedure procedure, intptr_t init_param) override {
    DialogSession session;
    open_.push_back(&session);
    intptr_t result = session.run(procedure, init_param, [] { return button_no; }, 1);
    open_.pop_back();
    return result;
  }

  void set_dialog_item_text(void *dialog, int item, const std::string &text) override {
    if (DialogSession *session = find(dialog)) session->item_texts[item] = text;
  }

  void end_dialog(void *dialog, intptr_t result) override {
    if (DialogSession *session = find(dialog)) {
      session->ended = true;
      session->result = result;
    }
  }

  Rect desktop_rect() override { return Rect{0, 0, 1024, 768}; }

  Rect window_rect(void *window) override {
    DialogSession *session = find(window);
    return session ? session->rect : Rect{};
  }

  void move_window(void *window, int left, int top) override {
    if (DialogSession *session = find(window)) {
      Rect &r = session->rect;
      r = Rect{left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
    }
  }

  void set_window_text(void *, const std::string &) override {}
  void pump_messages() override {}

 private:
  // Handles of dialogs that are not open (or not ours) are ignored.
  DialogSession *find(void *handle) {
    for (DialogSession *session : open_) {
      if (session == handle) return session;
    }
    return nullptr;
  }
  std::vector<DialogSession *> open_;
};

std::atomic<UiProvider *> installed{nullptr};

}  // namespace

UiProvider &default_ui() {
  static DefaultUi provider;
  return provider;
}

UiProvider &ui() {
  UiProvider *provider = installed.load();
  return provider ? *provider : default_ui();
}

void install_ui(UiProvider *provider) { installed.store(provider); }

}  // namespace platform

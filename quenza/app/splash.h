// frmSplash, shown at start-up as a splash that its timer closes after two
// seconds, and from Help as the About window that only a click closes.
#pragma once

#include "toolkit/toolkit.h"

namespace quenza {

class Splash : public SplashForm {
 public:
  explicit Splash(Toolkit &toolkit) : toolkit_(toolkit) {}

  // Shows the window modally in its design-time state (timer on, "Ok" hidden).
  void show_splash();
  // Shows it as the About window (timer off, "Ok" shown).
  void show_about();

  std::string product_name() const override { return "Ostrelle's Quenza"; }
  std::string platform_text() const override { return "for Windows 95, 98, NT, 2000, and higher"; }
  std::string version_text() const override { return "Version 1.00"; }
  bool ok_visible() const override { return ok_visible_; }
  bool timer_enabled() const override { return timer_enabled_; }
  int timer_interval() const override { return 2000; }
  void click() override { loaded_ = false; }
  void timer_tick() override {
    if (timer_enabled_) loaded_ = false;
  }
  bool loaded() const override { return loaded_; }

 private:
  void load();

  Toolkit &toolkit_;
  bool loaded_ = false;
  bool timer_enabled_ = true;
  bool ok_visible_ = false;
};

}  // namespace quenza

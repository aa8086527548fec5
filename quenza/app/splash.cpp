// The two showings of frmSplash; each starts from the design-time state
// because the window is unloaded after every use.
#include "app/splash.h"

namespace quenza {

void Splash::load() {
  loaded_ = true;
  timer_enabled_ = true;
  ok_visible_ = false;
}

void Splash::show_splash() {
  load();
  toolkit_.show_splash(*this);
  loaded_ = false;
}

void Splash::show_about() {
  load();
  timer_enabled_ = false;
  ok_visible_ = true;
  toolkit_.show_splash(*this);
  loaded_ = false;
}

}  // namespace quenza

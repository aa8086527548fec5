// The two modal forms as the toolkit sees them: the extraction dialog and the
// splash/About window. The application holds their logic; a toolkit shows
// them, forwards the user's actions and ends the modal showing when told.
#pragma once

#include <string>

namespace quenza {

class ExtractorForm {
 public:
  virtual ~ExtractorForm() = default;
  virtual std::string caption() const = 0;
  virtual std::string prompt() const = 0;
  // The drive chosen in the drive list and the folder open in the folder list.
  virtual std::string drive() const = 0;
  virtual std::string folder() const = 0;
  virtual void drive_change(const std::string &drive) = 0;
  virtual void folder_change(const std::string &folder) = 0;
  virtual void ok() = 0;
  virtual void cancel() = 0;
  // The modal showing ends as soon as this turns false.
  virtual bool visible() const = 0;
};

class SplashForm {
 public:
  virtual ~SplashForm() = default;
  virtual std::string product_name() const = 0;
  virtual std::string platform_text() const = 0;
  virtual std::string version_text() const = 0;
  virtual bool ok_visible() const = 0;
  virtual bool timer_enabled() const = 0;
  virtual int timer_interval() const = 0;
  // A click on the window, its frame or "Ok".
  virtual void click() = 0;
  virtual void timer_tick() = 0;
  // The modal showing ends as soon as this turns false.
  virtual bool loaded() const = 0;
};

}  // namespace quenza

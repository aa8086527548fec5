// The extraction dialog `extractor`: a drive list and a folder list choose the
// destination; OK hides the dialog and extracts the selected entries there,
// Cancel unloads it.
#pragma once

#include <string>
#include <vector>

#include "toolkit/forms.h"

namespace quenza {

class FrmMain;

class Extractor : public ExtractorForm {
 public:
  // Loads the dialog: the drive list on the program's current drive, the
  // folder list on its current folder.
  explicit Extractor(FrmMain &main);

  std::string caption() const override { return " Quenza"; }
  std::string prompt() const override { return "Where would you like the files extracted to?"; }
  std::string drive() const override { return drive_; }
  std::string folder() const override { return folder_; }
  void drive_change(const std::string &drive) override;
  void folder_change(const std::string &folder) override;
  void ok() override;
  void cancel() override;
  bool visible() const override { return visible_; }

  bool loaded() const { return loaded_; }
  // Shows the dialog modally; returns when it is hidden or unloaded.
  void show();

 private:
  FrmMain &main_;
  std::string drive_;
  std::string folder_;
  bool loaded_ = true;
  bool visible_ = false;
};

// The drive (mount point) among `drives` that holds `path`: the longest one
// that is `path` or one of its parent folders; "/" when none is.
std::string drive_of(const std::string &path, const std::vector<std::string> &drives);

}  // namespace quenza

// The File menu's commands on the archive file as a whole: New, Open, Close,
// Copy ZIP file, Move ZIP file, Delete ZIP file and Exit.
#include <filesystem>

#include "app/frm_main.h"
#include "system/library_binding.h"

namespace quenza {

namespace {

constexpr const char *zip_filter = "Zip files|*.zip";

// equivalent needs both files to exist. The fallback compares weakly canonical forms instead, so
// "/a/./x.zip" and "/a/x.zip" match even when the destination does not exist yet. Any error means
// the files are treated as different.
bool same_file(const std::string &first, const std::string &second) {
  std::error_code error;
  if (std::filesystem::equivalent(first, second, error)) return true;
  std::error_code first_error;
  std::error_code second_error;
  auto first_path = std::filesystem::weakly_canonical(first, first_error);
  auto second_path = std::filesystem::weakly_canonical(second, second_error);
  return !first_error && !second_error && first_path == second_path;
}

}  // namespace

// This only updates the form's state and caption. Callers pass the path to the libraries
// separately through set_both_archive_names.
void FrmMain::bring_into_use(const std::string &path, const std::string &title) {
  CurrentArchive = path;
  ArchiveTitle = title;
  toolkit_.set_caption(std::string(app_name) + " - " + title);
  EnableArchiveCommands(true);
}

// No file is written here. The name is handed to both libraries and the listing is cleared.
void FrmMain::file_new() {
  FileDialogRequest request;
  request.title = "Create ZIP file";
  request.filter = zip_filter;
  request.save = true;
  request.confirm_replace = true;
  FileDialogResult chosen = toolkit_.file_dialog(request);
  if (chosen.cancelled()) return;
  const std::string &path = chosen.files.front();
  bring_into_use(path, chosen.title);
  toolkit_.set_status_text("Created file " + path);
  // While this flag is set, library_callback answers error and warning reports with continue
  // instead of showing a box.
  SuppressErrors = true;
  set_both_archive_names(path);
  ClearListing();
  SuppressErrors = false;
}

void FrmMain::file_open() {
  FileDialogRequest request;
  request.title = "Open ZIP file";
  request.filter = zip_filter;
  request.must_exist = true;
  FileDialogResult chosen = toolkit_.file_dialog(request);
  if (chosen.cancelled()) return;
  const std::string &path = chosen.files.front();
  bring_into_use(path, chosen.title);
  toolkit_.set_status_text("Opening file " + path);
  set_both_archive_names(path);
  ClearListing();
  SuppressErrors = true;
  try {
    ListArchive();
  } catch (...) {
    // The flag is reset before rethrowing so that reports from later commands are shown again.
    SuppressErrors = false;
    throw;
  }
  SuppressErrors = false;
  toolkit_.set_status_text("Opened file " + path);
}

// The libraries keep their last archive names; only the form's state is cleared.
void FrmMain::file_close() {
  toolkit_.set_caption(app_name);
  CurrentArchive.clear();
  ArchiveTitle.clear();
  EnableArchiveCommands(false);
  ClearListing();
  toolkit_.set_status_text("Closed file!");
}

void FrmMain::copy_zip_file() {
  FileDialogRequest request;
  request.title = "Save As...";
  request.filter = zip_filter;
  request.save = true;
  request.confirm_replace = true;
  FileDialogResult chosen = toolkit_.file_dialog(request);
  if (chosen.cancelled()) return;
  const std::string &path = chosen.files.front();
  // The old names are kept so that a failed copy can restore them with bring_into_use.
  std::string old_path = CurrentArchive;
  std::string old_title = ArchiveTitle;

  bring_into_use(path, chosen.title);
  toolkit_.set_status_text("Saved file " + path);
  // Copying a file onto itself would empty it, and a move would then delete
  // the only copy: the file is already where it should be.
  bool same = same_file(old_path, path);
  if (!same && !toolkit_.copy_file(old_path, path)) {
    // The archive stays where it was; nothing is deleted.
    bring_into_use(old_path, old_title);
    toolkit_.message_box({"The ZIP file could not be copied to " + path + ".", app_name, BoxIcon::stop,
                          BoxButtons::ok});
    toolkit_.set_status_text("Could not copy file " + old_path);
    return;
  }
  EnableArchiveCommands(true);
  set_both_archive_names(path);
  // The old file is deleted only when move_zip_file set MoveMode and the paths differ. If the
  // delete fails, both copies remain and a warning is shown.
  if (MoveMode && !same && !toolkit_.delete_file(old_path))
    toolkit_.message_box({"The ZIP file was copied, but " + old_path + " could not be deleted.", app_name,
                          BoxIcon::exclamation, BoxButtons::ok});
}

void FrmMain::move_zip_file() {
  MoveMode = true;
  // MoveMode is cleared on both the normal and the exception path, so a later Copy never deletes.
  try {
    copy_zip_file();
  } catch (...) {
    MoveMode = false;
    throw;
  }
  MoveMode = false;
}

void FrmMain::delete_zip_file() {
  BoxAnswer answer = toolkit_.message_box(
      {"This will PERMENENTLY delete your ZIP file! If you make a mistake, there is NO WAY to get it back! Are you "
       "sure?",
       "Delete ZIP file", BoxIcon::exclamation, BoxButtons::yes_no});
  // Only an explicit Yes deletes the file. On failure the archive stays open; on success it is
  // closed.
  if (answer != BoxAnswer::yes) return;
  if (!toolkit_.delete_file(CurrentArchive)) {
    toolkit_.message_box({"The ZIP file " + CurrentArchive + " could not be deleted.", app_name, BoxIcon::stop,
                          BoxButtons::ok});
    return;
  }
  file_close();
}

void FrmMain::file_exit() {
  file_close();
  toolkit_.close_main_window();
  // Once ended_ is set, menu_click and tool_button_click ignore every further event.
  ended_ = true;
}

}  // namespace quenza

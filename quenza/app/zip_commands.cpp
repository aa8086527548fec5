// The Zip menu's commands that change the archive's contents through the
// compression library: the compression level, Add files and Delete files;
// and Extract files, which opens the extraction dialog.
#include "app/extractor.h"
#include "app/frm_main.h"
#include "app/listing_format.h"
#include "system/library_binding.h"
#include "system/private_list_file.h"

namespace quenza {

void FrmMain::choose_compression(int item) {
  if (item < 1 || item > 4) return;
  for (int other = 1; other <= 4; ++other)
    toolkit_.set_checked("compression(" + std::to_string(other) + ")", other == item);
  bound::Torvik_SetCompressionLevel(item - 1);
}

void FrmMain::add_files() {
  PrepareLibraries();
  FileDialogRequest request;
  request.title = "Add files...";
  request.filter = "All files|*.*";
  request.multi_select = true;
  request.must_exist = true;
  FileDialogResult chosen = toolkit_.file_dialog(request);
  if (chosen.cancelled()) return;

  // The list goes to a private file of our own rather than a fixed shared
  // path that another user could plant or read.
  PrivateListFile list;
  if (!list.create(chosen.files)) {
    toolkit_.message_box({"The list of files to add could not be written to the temporary folder.", app_name,
                          BoxIcon::stop, BoxButtons::ok});
    toolkit_.set_status_text("Could not add files to ZIP file");
    return;
  }
  toolkit_.set_status_text("Adding files to ZIP file");
  bound::Torvik_ArchiveName(torvik_archive_name().c_str());
  bound::Torvik_IncludeListFile(list.path().c_str());
  locked_run([] { bound::Torvik(); });
  list.remove();
  toolkit_.set_status_text("Added files to ZIP file!");
  ClearListing();
  ListArchive();
}

void FrmMain::delete_files() {
  PrepareLibraries();
  std::string selection = selection_list(toolkit_.grid());
  // An empty include list makes the library delete every entry; with no
  // entry selected nothing is deleted.
  if (selection.empty()) {
    toolkit_.set_status_text("No files selected to delete");
    return;
  }
  bound::Torvik_Delete(-1);
  // The library refuses spanning together with Delete.
  bound::Torvik_Span(0);
  toolkit_.set_status_text("Deleting files...");
  bound::Torvik_ArchiveName(CurrentArchive.c_str());
  bound::Torvik_Include(selection.c_str());
  locked_run([] { bound::Torvik(); });
  bound::Torvik_Delete(0);
  toolkit_.set_status_text("Deleted files!");
  ClearListing();
  ListArchive();
}

void FrmMain::extract_files() {
  PrepareLibraries();
  // Cancel unloads the dialog; OK only hides it, keeping its folder.
  if (!extractor_ || !extractor_->loaded()) extractor_ = std::make_unique<Extractor>(*this);
  extractor_->show();
}

void FrmMain::extract_selection(const std::string &folder) {
  PrepareLibraries();
  toolkit_.set_status_text("Extracting Files...");
  std::string selection = selection_list(toolkit_.grid());
  bound::Untorvik_ArchiveName(CurrentArchive.c_str());
  bound::Untorvik_ExtractTo(folder.c_str());
  bound::Untorvik_Include(selection.c_str());
  locked_run([] { bound::Untorvik(); });
  toolkit_.set_status_text("Extracted files!");
  ClearListing();
  PrepareLibraries();
  ListArchive();
}

}  // namespace quenza

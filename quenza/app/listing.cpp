// The archive listing: emptying the grid, filling it from a listing run of
// the decompression library, and the sort commands, which record the chosen
// key without reordering any row.
#include "app/frm_main.h"
#include "app/listing_format.h"
#include "system/library_binding.h"

namespace quenza {

void FrmMain::ClearListing() {
  Grid &grid = toolkit_.grid();
  grid.clear_cells();
  grid.set_rows(2);
  for (int col = 1; col < listing_columns; ++col) grid.set_text(0, col, listing_headers[col]);
}

void FrmMain::ListArchive() {
  Grid &grid = toolkit_.grid();
  grid.set_visible(false);
  try {
    bound::Untorvik_View(-1);
    locked_run([] { bound::Untorvik(); });
    bound::Untorvik_View(0);
  } catch (...) {
    grid.set_visible(true);
    throw;
  }
  grid.set_visible(true);
  toolkit_.set_status_text("Ready");
}

void FrmMain::choose_sort_key(int index) {
  if (index < 0 || index > 7) return;
  for (int item = 0; item < 8; ++item) toolkit_.set_checked("sort_option(" + std::to_string(item) + ")", false);
  toolkit_.set_checked("sort_option(" + std::to_string(index) + ")", true);
  // Selecting the entry must not start this action again.
  choosing_sort_key_ = true;
  toolkit_.select_drop_down("sorter", index);
  choosing_sort_key_ = false;
}

void FrmMain::sort_ascending() {
  toolkit_.message_box({"Sort is currently not available!", app_name, BoxIcon::information, BoxButtons::ok});
}

void FrmMain::sort_descending() {
  toolkit_.message_box({"Sort is currently not available!", app_name, BoxIcon::information, BoxButtons::ok});
}

}  // namespace quenza

// Plain storage of the listing grid shared by the headless and desktop
// toolkits: cell text, column widths, the selected row range, the size.
#include "toolkit/grid.h"

#include <algorithm>

namespace quenza {

GridData::GridData(int rows, int cols)
    : cols_(cols), cells_(static_cast<size_t>(std::max(rows, 0)), std::vector<std::string>(cols)),
      widths_(static_cast<size_t>(cols), grid_default_col_width) {}

void GridData::set_rows(int rows) {
  cells_.resize(static_cast<size_t>(std::max(rows, 0)), std::vector<std::string>(cols_));
  row_ = std::min(row_, std::max(this->rows() - 1, 0));
  row_sel_ = std::min(row_sel_, std::max(this->rows() - 1, 0));
}

void GridData::add_item(const std::string &line) {
  std::vector<std::string> cells(cols_);
  size_t start = 0;
  for (int col = 0; col < cols_; ++col) {
    size_t tab = line.find('\t', start);
    cells[col] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  cells_.push_back(std::move(cells));
}

void GridData::remove_item(int row) {
  if (row < 0 || row >= rows()) return;
  cells_.erase(cells_.begin() + row);
  set_rows(rows());
}

std::string GridData::text(int row, int col) const {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return {};
  return cells_[row][col];
}

void GridData::set_text(int row, int col, const std::string &text) {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return;
  cells_[row][col] = text;
}

void GridData::clear_cells() {
  for (auto &cells : cells_)
    for (auto &cell : cells) cell.clear();
}

void GridData::set_col_width(int col, int twips) {
  if (col >= 0 && col < cols_ && twips >= 0) widths_[col] = twips;
}

int GridData::col_width(int col) const {
  return col >= 0 && col < cols_ ? widths_[col] : 0;
}

void GridData::select_rows(int row, int row_sel) {
  int last = std::max(rows() - 1, 0);
  row_ = std::clamp(row, 0, last);
  row_sel_ = std::clamp(row_sel, 0, last);
}

void GridData::set_size(int width, int height) {
  // A window smaller than the margins would give a negative size; the grid
  // just collapses to nothing.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

}  // namespace quenza

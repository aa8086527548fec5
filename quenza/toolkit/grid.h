// The listing grid of the toolkit: rows and columns of cell text with a fixed
// header row and column, column widths, a row selection and visibility.
// GridData is the plain storage that both toolkits build their grid on.
#pragma once

#include <string>
#include <vector>

namespace quenza {

class Grid {
 public:
  virtual ~Grid() = default;

  virtual int rows() const = 0;
  virtual int cols() const = 0;
  // Grows with empty rows or cuts rows from the end.
  virtual void set_rows(int rows) = 0;
  // Appends one row filled from a tab-separated line, column 0 first.
  virtual void add_item(const std::string &line) = 0;
  virtual void remove_item(int row) = 0;
  // Empty text for a cell outside the grid.
  virtual std::string text(int row, int col) const = 0;
  virtual void set_text(int row, int col, const std::string &text) = 0;
  virtual void clear_cells() = 0;

  virtual void set_col_width(int col, int twips) = 0;
  virtual int col_width(int col) const = 0;

  // The current row and the other end of the row selection.
  virtual int row() const = 0;
  virtual int row_sel() const = 0;
  virtual void select_rows(int row, int row_sel) = 0;

  virtual void set_visible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual void set_size(int width, int height) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Column width a new grid gives every column, in twips.
constexpr int grid_default_col_width = 960;

class GridData : public Grid {
 public:
  GridData(int rows, int cols);

  int rows() const override { return static_cast<int>(cells_.size()); }
  int cols() const override { return cols_; }
  void set_rows(int rows) override;
  void add_item(const std::string &line) override;
  void remove_item(int row) override;
  std::string text(int row, int col) const override;
  void set_text(int row, int col, const std::string &text) override;
  void clear_cells() override;
  void set_col_width(int col, int twips) override;
  int col_width(int col) const override;
  int row() const override { return row_; }
  int row_sel() const override { return row_sel_; }
  void select_rows(int row, int row_sel) override;
  void set_visible(bool visible) override { visible_ = visible; }
  bool visible() const override { return visible_; }
  void set_size(int width, int height) override;
  int width() const override { return width_; }
  int height() const override { return height_; }

  // Direct read access for views that draw the cells.
  const std::string &cell(int row, int col) const { return cells_[row][col]; }

 private:
  int cols_;
  std::vector<std::vector<std::string>> cells_;
  std::vector<int> widths_;
  int row_ = 1;
  int row_sel_ = 1;
  bool visible_ = true;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace quenza

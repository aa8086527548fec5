// The listing grid on Qt: a table model over GridData shown by a QTableView.
// Row 0 of the grid is the view's header; rows from 1 on are the model's rows,
// with the fixed column 0 drawn like a header.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "toolkit/grid.h"

namespace quenza {

constexpr int twips_per_pixel = 15;

class QtGrid : public QAbstractTableModel, public Grid {
 public:
  QtGrid(int rows, int cols);

  // The view that shows this grid; the grid sets its model, widths and selection.
  void attach(QTableView *view);
  QTableView *view() const { return view_; }

  // QAbstractTableModel.
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // Grid.
  int rows() const override { return data_.rows(); }
  int cols() const override { return data_.cols(); }
  void set_rows(int rows) override;
  void add_item(const std::string &line) override;
  void remove_item(int row) override;
  std::string text(int row, int col) const override { return data_.text(row, col); }
  void set_text(int row, int col, const std::string &text) override;
  void clear_cells() override;
  void set_col_width(int col, int twips) override;
  int col_width(int col) const override { return data_.col_width(col); }
  int row() const override;
  int row_sel() const override;
  void select_rows(int row, int row_sel) override;
  void set_visible(bool visible) override;
  bool visible() const override { return visible_; }
  void set_size(int width, int height) override;
  int width() const override { return data_.width(); }
  int height() const override { return data_.height(); }

 private:
  // While the grid is hidden, changes are gathered into one model reset.
  bool in_reset() const { return !visible_; }

  GridData data_;
  QTableView *view_ = nullptr;
  bool visible_ = true;
};

}  // namespace quenza

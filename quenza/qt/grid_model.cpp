// The Qt listing grid: GridData behind a table model, and the view's row
// selection read back as the current row and the other end of the range.
#include "qt/grid_model.h"

#include <QBrush>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

namespace quenza {

// Until attach() runs, view_ stays null, so every method below only updates data_ and the Qt side
// sees nothing.
QtGrid::QtGrid(int rows, int cols) : data_(rows, cols) {}

// The view is set to select whole rows as one contiguous block, so row() and row_sel() can read
// the selection back as a single range. The view must outlive its use here, since only a pointer
// is kept.
void QtGrid::attach(QTableView *view) {
  view_ = view;
  view_->setModel(this);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->hide();
  // Row height follows the view's font plus 4 pixels of padding.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view_->setWordWrap(false);
  // Widths are stored in twips and converted at 15 per pixel with truncation, e.g. 1510 twips
  // gives 100 pixels.
  for (int col = 0; col < data_.cols(); ++col) view_->setColumnWidth(col, data_.col_width(col) / twips_per_pixel);
}

int QtGrid::rowCount(const QModelIndex &parent) const {
  // Grid row 0 is the header, so the model has one row fewer than data_. For example, 3 grid rows
  // give 2 model rows. The max keeps an empty grid from reporting -1.
  return parent.isValid() ? 0 : std::max(data_.rows() - 1, 0);
}

int QtGrid::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : data_.cols(); }

QVariant QtGrid::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  // Shifts past the header row: model row 0 shows grid row 1.
  int row = index.row() + 1;
  if (role == Qt::DisplayRole) return QString::fromLocal8Bit(data_.cell(row, index.column()));
  // Column 0 is the grid's fixed column.
  if (role == Qt::BackgroundRole && index.column() == 0 && view_ != nullptr)
    return view_->palette().brush(QPalette::Button);
  // Columns 5 and 6 are right-aligned; all other columns keep the default alignment.
  if (role == Qt::TextAlignmentRole && index.column() >= 5 && index.column() <= 6)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant QtGrid::headerData(int section, Qt::Orientation orientation, int role) const {
  // Header texts are the cells of grid row 0. When the grid has no rows, the base class's default
  // header is used.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && data_.rows() > 0)
    return QString::fromLocal8Bit(data_.cell(0, section));
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QtGrid::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Cells are selectable but never editable, in line with NoEditTriggers in attach().
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void QtGrid::set_rows(int rows) {
  // While the grid is hidden, a reset opened by set_visible(false) is already in progress, so
  // changes go straight to data_ and the view picks them all up when the grid is shown again.
  if (!in_reset()) beginResetModel();
  data_.set_rows(rows);
  if (!in_reset()) endResetModel();
}

void QtGrid::add_item(const std::string &line) {
  if (in_reset()) {
    data_.add_item(line);
    return;
  }
  // The insertion is announced at model row rows()-1, just past the last model row. For example,
  // with 3 grid rows, model row 2 is announced.
  int model_row = std::max(data_.rows() - 1, 0);
  beginInsertRows(QModelIndex(), model_row, model_row);
  data_.add_item(line);
  endInsertRows();
}

void QtGrid::remove_item(int row) {
  // Row 0 (the header) and out-of-range rows are ignored. Grid row r is removed as model row r-1.
  if (row < 1 || row >= data_.rows()) return;
  if (!in_reset()) beginRemoveRows(QModelIndex(), row - 1, row - 1);
  data_.remove_item(row);
  if (!in_reset()) endRemoveRows();
}

void QtGrid::set_text(int row, int col, const std::string &text) {
  // The text is stored first, then announced: row 0 changes a header section, and any other row
  // changes the single cell at model row row-1.
  data_.set_text(row, col, text);
  if (in_reset()) return;
  if (row == 0)
    emit headerDataChanged(Qt::Horizontal, col, col);
  else
    emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void QtGrid::clear_cells() {
  if (!in_reset()) beginResetModel();
  data_.clear_cells();
  if (!in_reset()) endResetModel();
  // Header sections for every column are signalled as well, since the clear may change row 0's
  // texts.
  if (!in_reset()) emit headerDataChanged(Qt::Horizontal, 0, data_.cols() - 1);
}

void QtGrid::set_col_width(int col, int twips) {
  data_.set_col_width(col, twips);
  // Before attach() the width is only stored; afterwards it is converted to pixels as in attach().
  if (view_ != nullptr) view_->setColumnWidth(col, data_.col_width(col) / twips_per_pixel);
}

int QtGrid::row() const {
  // With a view, the current index decides the row, shifted back to grid numbering. Without a
  // valid current index the result is 1, the first data row.
  if (view_ == nullptr) return data_.row();
  QModelIndex current = view_->selectionModel()->currentIndex();
  return current.isValid() ? current.row() + 1 : 1;
}

int QtGrid::row_sel() const {
  if (view_ == nullptr) return data_.row_sel();
  // Example: the selection covers grid rows 3–6. Current row 3 gives 6, current row 6 gives 3, and
  // current row 4 gives 3. If no range holds the current row, the current row itself is returned.
  int current = row();
  // The range that holds the current row; its far end is the other end.
  for (const QItemSelectionRange &range : view_->selectionModel()->selection()) {
    int top = range.top() + 1;
    int bottom = range.bottom() + 1;
    if (current >= top && current <= bottom) return current == top ? bottom : top;
  }
  return current;
}

void QtGrid::select_rows(int row, int row_sel) {
  data_.select_rows(row, row_sel);
  // The selection is stored in data_ first. The view is only touched when there is at least one
  // data row.
  if (view_ == nullptr || data_.rows() < 2) return;
  // Values are read back from data_ and turned into model rows, with anything below 1 treated as
  // row 1. For example, row 4 and row_sel 2 select model rows 1–3 across every column.
  int current = std::max(data_.row(), 1) - 1;
  int other = std::max(data_.row_sel(), 1) - 1;
  QItemSelection selection(index(std::min(current, other), 0), index(std::max(current, other), data_.cols() - 1));
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current index without disturbing the selection just made, so row() and
  // row_sel() read back the requested ends.
  view_->selectionModel()->setCurrentIndex(index(current, 0), QItemSelectionModel::NoUpdate);
}

void QtGrid::set_visible(bool visible) {
  // Repeated calls return early, so each beginResetModel is matched by exactly one endResetModel.
  if (visible == visible_) return;
  // The reset begins before visible_ turns false and ends after it turns true. This keeps
  // in_reset() true exactly while the reset is open.
  if (!visible) beginResetModel();
  visible_ = visible;
  if (visible) {
    endResetModel();
    // Header sections for all columns are announced again, since changes to row 0 made while
    // hidden sent no signals.
    emit headerDataChanged(Qt::Horizontal, 0, data_.cols() - 1);
  }
  if (view_ != nullptr) view_->setVisible(visible);
}

void QtGrid::set_size(int width, int height) {
  data_.set_size(width, height);
  // The view is resized from the stored size, converting twips to pixels.
  if (view_ != nullptr) view_->resize(data_.width() / twips_per_pixel, data_.height() / twips_per_pixel);
}

}  // namespace quenza

// The extraction dialog on Qt: prompt, folder tree of the chosen drive, drive
// list and the OK and Cancel buttons, at the form's positions in twips.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "qt/grid_model.h"
#include "qt/qt_widgets.h"

namespace quenza {

namespace {

QRect twips_rect(int left, int top, int width, int height) {
  // Each value is divided separately with integer division, so remainders are dropped and the
  // rectangle's edges may shift by up to a pixel.
  return {left / twips_per_pixel, top / twips_per_pixel, width / twips_per_pixel, height / twips_per_pixel};
}

// A folder item: its name shown, its full path kept.
QTreeWidgetItem *folder_item(const std::filesystem::path &path, const QString &shown) {
  auto *item = new QTreeWidgetItem(QStringList{shown});
  // The full path travels in UserRole, so expansion and clicks use the real path rather than the
  // text shown.
  item->setData(0, Qt::UserRole, QString::fromLocal8Bit(path.string().c_str()));
  item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
  // The expand arrow is shown before the children are read; fill_folder removes it when the folder
  // proves empty.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

// Reads the sub-folders of an item once, when it is first opened.
void fill_folder(QTreeWidgetItem *item) {
  // The UserRole + 1 flag marks the folder as read, so an empty folder is not scanned again on
  // every expansion.
  if (item->childCount() > 0 || item->data(0, Qt::UserRole + 1).toBool()) return;
  item->setData(0, Qt::UserRole + 1, true);
  std::filesystem::path folder = item->data(0, Qt::UserRole).toString().toLocal8Bit().toStdString();
  std::vector<std::filesystem::path> children;
  std::error_code error;
  // The error_code overloads end the loop on an unreadable folder instead of throwing, and the
  // folders collected so far are still added.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (entry->is_directory(error) && !entry->is_symlink(error)) children.push_back(entry->path());
  // The names are sorted because directory_iterator gives no order.
  std::sort(children.begin(), children.end());
  for (const auto &child : children)
    item->addChild(folder_item(child, QString::fromLocal8Bit(child.filename().string().c_str())));
  if (children.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Shows `drive` as the tree's top folder, opened down to `folder`, which is
// selected and scrolled into view.
void show_drive(QTreeWidget *tree, const std::string &drive, const std::string &folder) {
  tree->clear();
  QTreeWidgetItem *item = folder_item(drive, QString::fromLocal8Bit(drive.c_str()));
  tree->addTopLevelItem(item);
  // Expanding fires itemExpanded, which was connected before this runs, so fill_folder creates the
  // children that the lookup below searches.
  item->setExpanded(true);
  // For example, drive "/" and folder "/home/a" give "home/a", and the tree opens home, then a. A
  // folder outside the drive gives a path starting with "..", or an empty one, and only the drive
  // item is selected.
  std::filesystem::path rest = std::filesystem::path(folder).lexically_relative(drive);
  if (!rest.empty() && *rest.begin() != "..") {
    for (const auto &part : rest) {
      if (part == ".") continue;
      QTreeWidgetItem *next = nullptr;
      for (int i = 0; i < item->childCount() && next == nullptr; ++i)
        if (item->child(i)->text(0) == QString::fromLocal8Bit(part.string().c_str())) next = item->child(i);
      // A missing part stops the walk, and the deepest folder found is selected.
      if (next == nullptr) break;
      item = next;
      item->setExpanded(true);
    }
  }
  tree->setCurrentItem(item);
  tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

}  // namespace

void run_extractor_dialog(QWidget *parent, ExtractorForm &form, const std::vector<std::string> &drives) {
  QDialog dialog(parent);
  dialog.setObjectName("extractor");
  dialog.setWindowTitle(QString::fromLocal8Bit(form.caption().c_str()));
  dialog.setFixedSize(3960 / twips_per_pixel, 3600 / twips_per_pixel);

  auto *image = new QLabel(&dialog);
  image->setObjectName("Image1");
  image->setPixmap(dialog.style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(32, 32));
  // Unlike the other controls, the icon is placed in pixels.
  image->setGeometry(8, 16, 32, 32);

  auto *label = new QLabel(QString::fromLocal8Bit(form.prompt().c_str()), &dialog);
  label->setObjectName("Label1");
  label->setWordWrap(true);
  label->setGeometry(twips_rect(720, 240, 3255, 495));

  auto *tree = new QTreeWidget(&dialog);
  tree->setObjectName("Dir1");
  tree->setHeaderHidden(true);
  tree->setGeometry(twips_rect(120, 720, 3735, 1665));
  // This is connected before show_folder runs, so the opening expansions read their sub-folders.
  QObject::connect(tree, &QTreeWidget::itemExpanded, &dialog, [](QTreeWidgetItem *item) { fill_folder(item); });

  auto *drive_list = new QComboBox(&dialog);
  drive_list->setObjectName("Drive1");
  for (const std::string &drive : drives) drive_list->addItem(QString::fromLocal8Bit(drive.c_str()));
  drive_list->setGeometry(twips_rect(120, 2520, 3735, 315));

  auto *ok = new QPushButton("OK", &dialog);
  ok->setObjectName("extract_ok");
  ok->setDefault(true);
  ok->setGeometry(twips_rect(120, 3000, 1695, 495));
  auto *cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("cancl");
  cancel->setGeometry(twips_rect(1920, 3000, 1815, 495));

  // The tree shows the form's drive with the way down to its open folder.
  auto show_folder = [&form, tree] { show_drive(tree, form.drive(), form.folder()); };
  // The current drive is set before the change signal is connected, so this first selection does
  // not call drive_change.
  drive_list->setCurrentText(QString::fromLocal8Bit(form.drive().c_str()));
  show_folder();

  // form.drive_change runs first, so the rebuilt tree shows whatever drive and folder the form now
  // holds.
  QObject::connect(drive_list, &QComboBox::currentTextChanged, &dialog, [&form, show_folder](const QString &drive) {
    form.drive_change(drive.toLocal8Bit().toStdString());
    show_folder();
  });
  // Only a click reports a folder to the form; moving the selection with the keyboard does not.
  QObject::connect(tree, &QTreeWidget::itemClicked, &dialog, [&form](QTreeWidgetItem *item) {
    form.folder_change(item->data(0, Qt::UserRole).toString().toLocal8Bit().toStdString());
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&form, &dialog] {
    // The dialog is hidden before the extraction runs.
    dialog.hide();
    form.ok();
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&form, &dialog] {
    form.cancel();
    dialog.reject();
  });
  // Escape and the title-bar close also emit rejected; form.cancel runs then only while the form
  // still reports itself visible.
  QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] {
    if (form.visible()) form.cancel();
  });

  // A form that is not visible is never shown, and the dialog is destroyed on return.
  if (form.visible()) run_modal(dialog);
}

}  // namespace quenza

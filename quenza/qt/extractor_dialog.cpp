// The extraction dialog on Qt: prompt, folder tree of the chosen drive, drive
// list and the OK and Cancel buttons, at the form's positions in twips.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include "qt/grid_model.h"
#include "qt/qt_widgets.h"

namespace quenza {

namespace {

QRect twips_rect(int left, int top, int width, int height) {
  return {left / twips_per_pixel, top / twips_per_pixel, width / twips_per_pixel, height / twips_per_pixel};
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
  image->setGeometry(8, 16, 32, 32);

  auto *label = new QLabel(QString::fromLocal8Bit(form.prompt().c_str()), &dialog);
  label->setObjectName("Label1");
  label->setWordWrap(true);
  label->setGeometry(twips_rect(720, 240, 3255, 495));

  auto *folders = new QFileSystemModel(&dialog);
  folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders->setRootPath("/");
  auto *tree = new QTreeView(&dialog);
  tree->setObjectName("Dir1");
  tree->setModel(folders);
  tree->setHeaderHidden(true);
  for (int col = 1; col < folders->columnCount(); ++col) tree->hideColumn(col);
  tree->setGeometry(twips_rect(120, 720, 3735, 1665));

  auto *drive_list = new QComboBox(&dialog);
  drive_list->setObjectName("Drive1");
  for (const std::string &drive : drives) drive_list->addItem(QString::fromLocal8Bit(drive.c_str()));
  drive_list->setGeometry(twips_rect(120, 2520, 3735, 315));

  auto *ok = new QPushButton("OK", &dialog);
  ok->setObjectName("unzip");
  ok->setDefault(true);
  ok->setGeometry(twips_rect(120, 3000, 1695, 495));
  auto *cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("cancl");
  cancel->setGeometry(twips_rect(1920, 3000, 1815, 495));

  // The tree shows the form's drive with its open folder selected.
  auto show_folder = [&form, folders, tree] {
    QString drive = QString::fromLocal8Bit(form.drive().c_str());
    tree->setRootIndex(folders->index(drive));
    QModelIndex open = folders->index(QString::fromLocal8Bit(form.folder().c_str()));
    tree->setCurrentIndex(open);
    tree->scrollTo(open);
    tree->expand(open);
  };
  drive_list->setCurrentText(QString::fromLocal8Bit(form.drive().c_str()));
  show_folder();
  // The model reads folders in the background; the open folder is shown
  // again once the folders on its way have been read.
  QObject::connect(folders, &QFileSystemModel::directoryLoaded, &dialog, [&form, folders, tree](const QString &) {
    QModelIndex open = folders->index(QString::fromLocal8Bit(form.folder().c_str()));
    if (!open.isValid() || tree->currentIndex() == open) return;
    tree->setCurrentIndex(open);
    tree->scrollTo(open);
  });

  QObject::connect(drive_list, &QComboBox::currentTextChanged, &dialog, [&form, show_folder](const QString &drive) {
    form.drive_change(drive.toLocal8Bit().toStdString());
    show_folder();
  });
  QObject::connect(tree, &QTreeView::clicked, &dialog, [&form, folders](const QModelIndex &index) {
    form.folder_change(folders->filePath(index).toLocal8Bit().toStdString());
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
  QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] {
    if (form.visible()) form.cancel();
  });

  if (form.visible()) run_modal(dialog);
}

}  // namespace quenza

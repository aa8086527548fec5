// The Qt toolkit's own windows and pictures: the extraction dialog, the
// splash/About window, the help viewer, the toolbar icons and the logo.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string>
#include <vector>

#include "toolkit/forms.h"

class QDialog;
class QWidget;

namespace quenza {

// Shows `dialog` modally until it is finished or hidden; its result.
int run_modal(QDialog &dialog);

// Shows the extraction dialog modally until the form is hidden or unloaded.
void run_extractor_dialog(QWidget *parent, ExtractorForm &form, const std::vector<std::string> &drives);

// Shows frmSplash modally until the form is unloaded.
void run_splash_window(QWidget *parent, SplashForm &form);

// Shows `topic` from `folder` in the help viewer, reusing `existing` when
// given; returns the viewer.
QWidget *open_help_viewer(QWidget *parent, QWidget *existing, const QString &folder, const QString &topic);

// The toolbar picture named `image` (new, open, save, add, extract, delete,
// ascending, descending, help), drawn by the program itself.
QIcon toolbar_icon(const std::string &image);

// The product logo, 117 x 155 pixels.
QPixmap product_logo();

}  // namespace quenza

// The in-app help viewer: the program's own HTML pages in a browser window
// with Back, Forward and Contents, starting at the requested topic.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "qt/qt_widgets.h"

namespace quenza {

// Builds a viewer only when none is passed in; otherwise it reuses the given one. The result
// should be handed back on the next call. The passed widget must be a dialog made here, because it
// is cast statically and its browser is found by the name "helpBrowser".
QWidget *open_help_viewer(QWidget *parent, QWidget *existing, const QString &folder, const QString &topic) {
  auto *viewer = static_cast<QDialog *>(existing);
  QTextBrowser *browser = nullptr;
  if (viewer == nullptr) {
    viewer = new QDialog(parent);
    viewer->setObjectName("help");
    viewer->setWindowTitle("Quenza Help");
    viewer->resize(640, 480);
    browser = new QTextBrowser(viewer);
    browser->setObjectName("helpBrowser");
    // Links are not handed to the desktop, so they open inside the viewer.
    browser->setOpenExternalLinks(false);
    auto *back = new QPushButton("&Back", viewer);
    auto *forward = new QPushButton("&Forward", viewer);
    auto *contents = new QPushButton("&Contents", viewer);
    // The buttons drive the browser's own history. Contents goes back to the first document in
    // that history.
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    QObject::connect(contents, &QPushButton::clicked, browser, &QTextBrowser::home);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(viewer);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);
  } else {
    browser = viewer->findChild<QTextBrowser *>("helpBrowser");
  }
  // The search path is reset on every call so relative links in the pages resolve inside this
  // folder.
  browser->setSearchPaths({folder});
  QString page = QDir(folder).filePath(topic);
  // The topic is taken relative to the folder. A missing page shows an inline message, with
  // escaped names, instead of an empty browser.
  if (QFileInfo::exists(page))
    browser->setSource(QUrl::fromLocalFile(page));
  else
    browser->setHtml("<h2>Help</h2><p>The help page <b>" + topic.toHtmlEscaped() + "</b> was not found in " +
                     folder.toHtmlEscaped() + ".</p>");
  // Raising brings a reused, already open viewer to the front.
  viewer->show();
  viewer->raise();
  return viewer;
}

}  // namespace quenza

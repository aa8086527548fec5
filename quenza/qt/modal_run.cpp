// Running a dialog modally with a loop of our own: the loop only starts when
// the dialog is still open after showing it, so a dialog that is answered
// while it is being shown (a timer, a test) never leaves the loop waiting.
#include <QDialog>
#include <QEventLoop>

#include "qt/qt_widgets.h"

namespace quenza {

int run_modal(QDialog &dialog) {
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  return dialog.result();
}

}  // namespace quenza

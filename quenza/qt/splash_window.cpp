// frmSplash on Qt: the logo and the three labels in a frame, the "Ok" button
// of the About role, and the timer that closes the splash.
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "qt/grid_model.h"
#include "qt/qt_widgets.h"

namespace quenza {

namespace {

QRect twips_rect(int left, int top, int width, int height) {
  return {left / twips_per_pixel, top / twips_per_pixel, width / twips_per_pixel, height / twips_per_pixel};
}

// A click anywhere on the window or its frame closes it.
class SplashDialog : public QDialog {
 public:
  SplashDialog(QWidget *parent, SplashForm &form) : QDialog(parent, Qt::SplashScreen), form_(form) {}

 protected:
  void mousePressEvent(QMouseEvent *) override { close_by_click(); }

 public:
  void close_by_click() {
    form_.click();
    if (!form_.loaded()) accept();
  }

 private:
  SplashForm &form_;
};

// A bold label at its place; it may run on to the frame's right edge, and its
// font shrinks when the text is still wider than that.
QLabel *bold_label(QWidget *parent, const std::string &text, int points, QRect area, int right_edge,
                   const char *name) {
  auto *label = new QLabel(QString::fromLocal8Bit(text.c_str()), parent);
  label->setObjectName(name);
  area.setRight(std::max(area.right(), right_edge));
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(points);
  while (points > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > area.width())
    font.setPointSize(--points);
  label->setFont(font);
  label->setGeometry(area);
  // Clicks on the labels reach the window.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

void run_splash_window(QWidget *parent, SplashForm &form) {
  SplashDialog dialog(parent, form);
  dialog.setObjectName("frmSplash");
  dialog.setFixedSize(7455 / twips_per_pixel, 3210 / twips_per_pixel);

  auto *frame = new QFrame(&dialog);
  frame->setObjectName("fraMainFrame");
  frame->setFrameShape(QFrame::Box);
  frame->setGeometry(6, 4, dialog.width() - 12, dialog.height() - 8);
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto *logo = new QLabel(&dialog);
  logo->setObjectName("picLogo");
  logo->setPixmap(product_logo());
  logo->setGeometry(20, 24, 117, 155);
  logo->setAttribute(Qt::WA_TransparentForMouseEvents);

  int right_edge = frame->geometry().right() - 8;
  bold_label(&dialog, form.product_name(), 18, twips_rect(2160, 600, 4635, 435), right_edge, "lblProductName");
  bold_label(&dialog, form.platform_text(), 12, twips_rect(2160, 1080, 4965, 300), right_edge, "lblPlatform");
  bold_label(&dialog, form.version_text(), 12, twips_rect(3840, 1680, 1530, 300), right_edge, "lblVersion");

  auto *ok = new QPushButton("Ok", &dialog);
  ok->setObjectName("Command1");
  ok->setGeometry(twips_rect(3240, 2640, 2535, 375));
  ok->setVisible(form.ok_visible());
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.close_by_click(); });

  QTimer timer;
  timer.setObjectName("Timer1");
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &dialog, [&form, &dialog] {
    form.timer_tick();
    if (!form.loaded()) dialog.accept();
  });
  if (form.timer_enabled()) timer.start(form.timer_interval());

  if (form.loaded()) run_modal(dialog);
}

}  // namespace quenza

// Helpers for driving Quenza's Qt windows in tests and the screenshot program:
// the offscreen application object and answering the next modal window.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quenza::testing {

// The one application object of a test program, on the offscreen platform
// unless another was chosen. It is never destroyed: Qt's own globals may be
// gone by the time static objects are.
inline QApplication &offscreen_application() {
  static int argc = 1;
  static char name[] = "quenza-test";
  static char *argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication *application = new QApplication(argc, argv);
  return *application;
}

// Calls `act` with the next modal window as soon as it is up (polling every
// 10 ms, giving up after 10 s).
inline void when_modal_appears(std::function<void(QWidget *)> act) {
  auto *timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr && ++*waited < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (modal != nullptr) act(modal);
  });
  timer->start(10);
}

}  // namespace quenza::testing

#include "ui/qt_pump.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/message_pump.h"

namespace ui {

void pumpQtEvents() {
  platform::addPumpSource([] { QCoreApplication::processEvents(); });
}

void deliverPlatformMessages() {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [] {
    static bool pumping = false;
    if (pumping) return;
    pumping = true;
    platform::pumpMessages();
    pumping = false;
  });
  timer->start();
}

}  // namespace ui

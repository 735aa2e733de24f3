#include "ui/qt_pump.h"

#include <QCoreApplication>

#include "platform/message_pump.h"

namespace ui {

void pumpQtEvents() {
  platform::addPumpSource([] { QCoreApplication::processEvents(); });
}

}  // namespace ui

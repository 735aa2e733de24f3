#include "ui/qt_container.h"

#include <QWidget>

namespace ui {

void QtContainer::Refresh() { control_.repaint(); }

}  // namespace ui

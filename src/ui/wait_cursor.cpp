#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

WaitCursor::~WaitCursor() { set(false); }

void WaitCursor::set(bool waiting) {
  if (waiting == waiting_) return;
  waiting_ = waiting;
  if (waiting) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui

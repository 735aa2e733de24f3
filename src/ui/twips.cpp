#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui {

namespace {
constexpr double twipsPerInch = 1440.0;
}  // namespace

int twipsToPixels(int twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / twipsPerInch)); }

QRect twipsRect(int left, int top, int width, int height, double dpi) {
  return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
               twipsToPixels(height, dpi));
}

double screenDpi(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

void placeInTwips(QWidget& widget, int left, int top, int width, int height) {
  widget.setGeometry(twipsRect(left, top, width, height, screenDpi(widget)));
}

}  // namespace ui

// The controls' designs are measured in twips (1/1440 inch): 15 twips make
// a pixel on a 96 dpi screen, and the screen's logical DPI scales that, so
// a design keeps its size in inches on every screen.
#pragma once

#include <QRect>

class QWidget;

namespace ui {

// Rounded to the nearest pixel.
int twipsToPixels(int twips, double dpi);
QRect twipsRect(int left, int top, int width, int height, double dpi);

// The logical DPI of the screen `widget` is on (the primary screen's when it
// is on none yet).
double screenDpi(const QWidget& widget);

// Moves and sizes `widget` to a design position given in twips.
void placeInTwips(QWidget& widget, int left, int top, int width, int height);

}  // namespace ui

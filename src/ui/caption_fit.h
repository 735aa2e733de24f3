// Captions shown whole in the elements of a design: a caption wraps at word
// boundaries when its element has room for more lines, and its face is made
// smaller, half a point at a time, only when even so it would be cut. The
// design's sizes stay as they are at every DPI. Call after the element got
// its place and its caption. Runs on the thread of the QApplication.
#pragma once

#include <QRect>
#include <QString>

class QAbstractButton;
class QLabel;

namespace ui {

// The label keeps its text; it wraps when two lines fit its height.
void fitCaption(QLabel& label);
// A button draws one line a caption line: the caption's lines are broken
// where they are too wide, and the button shows them.
void fitCaption(QAbstractButton& button, const QString& caption);

// Where the style draws a button's caption (a push button's frame and
// margins, a check box's indicator taken away).
QRect captionRect(const QAbstractButton& button);

}  // namespace ui

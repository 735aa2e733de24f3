#include "ui/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {

constexpr double smallestPointSize = 5.0;
constexpr double pointStep = 0.5;

// The face the element inherits from its screen, before any fitting.
QFont designFont(const QWidget& widget) {
  return widget.parentWidget() != nullptr ? widget.parentWidget()->font() : widget.font();
}

// Greedy breaking at blanks of each of the caption's lines; a word wider
// than `width` stays whole on a line of its own (and does not fit).
QStringList wrapped(const QString& caption, const QFontMetrics& metrics, int width) {
  QStringList lines;
  for (const QString& paragraph : caption.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
        line = longer;
      } else {
        lines << line;
        line = word;
      }
    }
    lines << line;
  }
  return lines;
}

bool linesFit(const QStringList& lines, const QFontMetrics& metrics, const QRect& room) {
  if (lines.size() * metrics.height() > room.height()) return false;
  for (const QString& line : lines) {
    if (metrics.horizontalAdvance(line) > room.width()) return false;
  }
  return true;
}

// The largest face, from the design's down, with which `fits` holds; the
// smallest tried when none does.
template <typename Fits>
QFont fittingFont(const QWidget& widget, Fits fits) {
  QFont font = designFont(widget);
  // Counted in whole steps, so that no rounding piles up from try to try.
  const double designSize = font.pointSizeF();
  for (int step = 0;; ++step) {
    const double size = designSize - step * pointStep;
    if (size < smallestPointSize) break;
    font.setPointSizeF(size);
    if (fits(font)) return font;
  }
  return font;
}

}  // namespace

void fitCaption(QLabel& label) {
  const QRect room = label.contentsRect();
  const QString text = label.text();
  bool wrap = false;
  const QFont font = fittingFont(label, [&](const QFont& candidate) {
    const QFontMetrics metrics(candidate);
    wrap = room.height() >= 2 * metrics.height();
    const int flags = static_cast<int>(label.alignment()) | (wrap ? Qt::TextWordWrap : 0);
    const QRect needed = metrics.boundingRect(room, flags, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
  });
  label.setWordWrap(wrap);
  if (font != designFont(label)) label.setFont(font);
  else label.setFont(QFont());  // back to the inherited face
}

QRect captionRect(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
    return button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
  }
  const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) / 2;
  return contents.adjusted(margin, 0, -margin, 0);
}

void fitCaption(QAbstractButton& button, const QString& caption) {
  const QRect room = captionRect(button);
  QStringList lines;
  const QFont font = fittingFont(button, [&](const QFont& candidate) {
    const QFontMetrics metrics(candidate);
    lines = wrapped(caption, metrics, room.width());
    return linesFit(lines, metrics, room);
  });
  if (font != designFont(button)) button.setFont(font);
  else button.setFont(QFont());
  button.setText(lines.join(QLatin1Char('\n')));
}

}  // namespace ui

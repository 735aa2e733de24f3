/*
 * Turns the design tables into Qt widgets and lets the control drive them by element. The
 * constructor builds a widget for each design entry and stores it at the element's index, then
 * sets the tab order and connects the signals, both of which look widgets up in that array. Calls
 * from the control find the widget the same way and act on its actual Qt type, so a text or item
 * call that does not suit the type does nothing or returns an empty value. Signals and the show
 * event go the other way, into the attached control and the display callback.
 */
#include "ui/analyser_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "analyser/vezezivaz.h"
#include "ui/caption_fit.h"
#include "ui/qt_message_box.h"
#include "ui/twips.h"

namespace ui {

using analyser::Element;
using analyser::Kind;

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

AnalyserScreen::AnalyserScreen(QWidget* parent) : QWidget(parent) {
  // The design's captions are measured for an 8-point face.
  QFont face = font();
  face.setPointSize(8);
  // Set before build(), because fitCaption() starts from the face of the parent widget.
  setFont(face);
  const double dpi = screenDpi(*this);
  // At 96 DPI a pixel is 15 twips, so 10875 by 7470 twips give 725 by 498 pixels.
  setFixedSize(twipsToPixels(analyser::designWidth, dpi), twipsToPixels(analyser::designHeight, dpi));
  for (const analyser::ElementDesign& design : analyser::design()) build(design);

  // Labels take no focus: the tab order runs through the others by their
  // design's tab index.
  std::vector<const analyser::ElementDesign*> byTab;
  for (const analyser::ElementDesign& design : analyser::design()) {
    if (design.kind != Kind::Label) byTab.push_back(&design);
  }
  std::sort(byTab.begin(), byTab.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
  // setTabOrder links one pair at a time, so each pair starts where the last one ended: a, b, c
  // needs (a, b) and then (b, c).
  for (std::size_t k = 1; k < byTab.size(); ++k) {
    setTabOrder(&widget(byTab[k - 1]->element), &widget(byTab[k]->element));
  }
  connectClicks();
}

void AnalyserScreen::build(const analyser::ElementDesign& design) {
  QWidget* made = nullptr;
  switch (design.kind) {
    case Kind::Label: {
      made = new QLabel(qt(design.content), this);
      break;
    }
    case Kind::TextBox:
      if (design.element == Element::Text2) {
        auto* box = new QPlainTextEdit(qt(design.content), this);
        box->setReadOnly(true);
        made = box;
      } else {
        auto* box = new QLineEdit(qt(design.content), this);
        box->setReadOnly(true);
        made = box;
      }
      break;
    case Kind::ListBox: made = new QListWidget(this); break;
    case Kind::ComboBox: made = new QComboBox(this); break;
    case Kind::Button: made = new QPushButton(qt(design.content), this); break;
  }
  made->setObjectName(design.name);
  placeInTwips(*made, design.left, design.top, design.width, design.height);
  if (auto* label = qobject_cast<QLabel*>(made)) fitCaption(*label);
  else if (auto* button = qobject_cast<QPushButton*>(made)) fitCaption(*button, qt(design.content));
  made->setVisible(design.visible);
  // widget() dereferences this entry unchecked, so an element must have been built before it is
  // used.
  widgets_[index(design.element)] = made;
}

void AnalyserScreen::connectClicks() {
  // Wraps a handler in a slot that looks at control_ when the signal fires, not when it is
  // connected: the constructor runs before attach(), so control_ is still null here.
  auto run = [this](void (analyser::vezezivaz::*handler)()) {
    return [this, handler] {
      if (control_ != nullptr) (control_->*handler)();
    };
  };
  // activated comes from the user's choice alone, so setCurrentIndex in addItem() runs no handler.
  connect(static_cast<QComboBox*>(&widget(Element::Combo1)), &QComboBox::activated, this,
          [call = run(&analyser::vezezivaz::Combo1_Click)](int) { call(); });
  connect(static_cast<QListWidget*>(&widget(Element::List1)), &QListWidget::currentRowChanged, this,
          [call = run(&analyser::vezezivaz::List1_Click)](int row) {
            // Row -1 means that no item is current, so there is no choice to handle.
            if (row >= 0) call();
          });
  connect(static_cast<QPushButton*>(&widget(Element::Command1)), &QPushButton::clicked, this,
          run(&analyser::vezezivaz::Command1_Click));
  connect(static_cast<QPushButton*>(&widget(Element::Command2)), &QPushButton::clicked, this,
          run(&analyser::vezezivaz::Command2_Click));
  connect(static_cast<QPushButton*>(&widget(Element::Command3)), &QPushButton::clicked, this,
          run(&analyser::vezezivaz::Command3_Click));
}

void AnalyserScreen::setVisible(Element element, bool visible) { widget(element).setVisible(visible); }

// isHidden asks about the element itself; isVisible would also be false for an element whose
// screen is not shown yet.
bool AnalyserScreen::visible(Element element) const { return !widget(element).isHidden(); }

void AnalyserScreen::setText(Element element, const std::string& text) {
  if (auto* line = qobject_cast<QLineEdit*>(&widget(element))) line->setText(displayText(text));
  if (auto* box = qobject_cast<QPlainTextEdit*>(&widget(element))) box->setPlainText(displayText(text));
}

std::string AnalyserScreen::text(Element element) const {
  QWidget& shown = widget(element);
  if (auto* line = qobject_cast<QLineEdit*>(&shown)) return utf8(line->text());
  if (auto* box = qobject_cast<QPlainTextEdit*>(&shown)) return utf8(box->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(&shown)) return utf8(combo->currentText());
  if (auto* list = qobject_cast<QListWidget*>(&shown)) {
    return list->currentItem() != nullptr ? utf8(list->currentItem()->text()) : std::string();
  }
  return {};
}

void AnalyserScreen::addItem(Element element, const std::string& item) {
  if (auto* combo = qobject_cast<QComboBox*>(&widget(element))) {
    // A combo box shows no choice until the user makes one.
    const int current = combo->currentIndex();
    combo->addItem(qt(item));
    // Qt selects the first item added to an empty combo box by itself. Putting back the index from
    // before, -1 for an empty box, undoes that.
    combo->setCurrentIndex(current);
  }
  if (auto* list = qobject_cast<QListWidget*>(&widget(element))) list->addItem(qt(item));
}

void AnalyserScreen::clear(Element element) {
  if (auto* combo = qobject_cast<QComboBox*>(&widget(element))) combo->clear();
  if (auto* list = qobject_cast<QListWidget*>(&widget(element))) list->clear();
}

std::vector<std::string> AnalyserScreen::items(Element element) const {
  std::vector<std::string> all;
  if (auto* combo = qobject_cast<QComboBox*>(&widget(element))) {
    for (int k = 0; k < combo->count(); ++k) all.push_back(utf8(combo->itemText(k)));
  }
  if (auto* list = qobject_cast<QListWidget*>(&widget(element))) {
    for (int k = 0; k < list->count(); ++k) all.push_back(utf8(list->item(k)->text()));
  }
  return all;
}

std::vector<QLine> AnalyserScreen::lines() const {
  const double dpi = screenDpi(*this);
  std::vector<QLine> all;
  for (const analyser::LineDesign& line : analyser::designLines()) {
    all.emplace_back(twipsToPixels(line.x1, dpi), twipsToPixels(line.y1, dpi), twipsToPixels(line.x2, dpi),
                     twipsToPixels(line.y2, dpi));
  }
  return all;
}

void AnalyserScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  for (const QLine& line : lines()) painter.drawLine(line);
}

// A spontaneous show, such as a restore after minimising, is passed over. The zero timer puts
// display_ off until control is back in the event loop, and naming this as its context drops the
// call if the screen is destroyed first.
void AnalyserScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer owns its slot object and deletes both once fired, which the
  // analyser cannot see through Qt's internals.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  if (!event->spontaneous() && display_) QTimer::singleShot(0, this, [this] { display_(); });
}

}  // namespace ui

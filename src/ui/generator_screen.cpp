#include "ui/generator_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "generator/user_actions.h"
#include "ui/caption_fit.h"
#include "ui/qt_message_box.h"
#include "ui/twips.h"

namespace ui {

namespace {

using E = generator::Element;

enum class Kind { label, checkBox, textBox, button };

struct Design {
  E element;
  Kind kind;
  int left, top, width, height;  // twips
};

const Design designs[] = {
    {E::Label8, Kind::label, 240, 840, 2175, 600},      {E::Label3, Kind::label, 240, 840, 2175, 600},
    {E::Label1, Kind::label, 240, 120, 2175, 375},      {E::Label2, Kind::label, 360, 360, 1935, 1215},
    {E::Label4, Kind::label, 120, 120, 2655, 375},      {E::Label5, Kind::label, 480, 720, 2295, 255},
    {E::Label6, Kind::label, 480, 2040, 1935, 255},     {E::Label7, Kind::label, 120, 1200, 2655, 255},
    {E::Check1, Kind::checkBox, 120, 720, 255, 255},    {E::Check2, Kind::checkBox, 120, 2040, 255, 255},
    {E::Text1, Kind::textBox, 120, 1560, 1575, 285},    {E::Command5, Kind::button, 120, 2520, 1455, 375},
    {E::Command4, Kind::button, 1680, 2520, 1335, 375}, {E::Command1, Kind::button, 480, 600, 2175, 375},
    {E::Command2, Kind::button, 480, 1080, 2175, 375},  {E::Command3, Kind::button, 480, 1560, 2175, 375},
};

constexpr int designWidth = 3150;
constexpr int designHeight = 3015;

// Under the processing panel's Label3 (240, 840, 2175, 600), and under the
// batch end panel's Label2 (360, 360, 1935, 1215), in twips.
const QRect progressDesign(240, 1440, 2175, 255);
const QRect summaryDesign(120, 1680, 2910, 1215);

}  // namespace

GeneratorScreen::GeneratorScreen(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("talvero"));
  // The design's captions fit its elements at the classic 8 point size.
  QFont designFont = font();
  designFont.setPointSize(8);
  setFont(designFont);
  const double dpi = screenDpi(*this);
  setFixedSize(twipsToPixels(designWidth, dpi), twipsToPixels(designHeight, dpi));
  for (const Design& design : designs) {
    QWidget* widget = nullptr;
    const E element = design.element;
    switch (design.kind) {
      case Kind::label: {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case Kind::checkBox: {
        auto* box = new QCheckBox(this);  // the caption is the label beside it
        connect(box, &QCheckBox::clicked, this, [this, element] { clicked(element); });
        widget = box;
        break;
      }
      case Kind::textBox: widget = new QLineEdit(this); break;
      case Kind::button: {
        auto* button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this, [this, element] { clicked(element); });
        widget = button;
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(generator::elementName(element)));
    widget->setGeometry(twipsRect(design.left, design.top, design.width, design.height, dpi));
    widgets_[index(element)] = widget;
  }
  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setGeometry(
      twipsRect(progressDesign.x(), progressDesign.y(), progressDesign.width(), progressDesign.height(), dpi));
  progress_->hide();
  summary_ = new QPlainTextEdit(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setReadOnly(true);
  summary_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  summary_->setGeometry(
      twipsRect(summaryDesign.x(), summaryDesign.y(), summaryDesign.width(), summaryDesign.height(), dpi));
  summary_->hide();
}

void GeneratorScreen::setProgress(const std::string& line) {
  progress_->setText(QString::fromStdString(line));
  fitCaption(*progress_);
  progress_->setVisible(!widget(E::Label3).isHidden());
  progress_->repaint();
}

void GeneratorScreen::setSummary(const std::string& text) {
  progress_->hide();
  summary_->setPlainText(QString::fromStdString(text).trimmed());
  summary_->show();
  summary_->repaint();
}

void GeneratorScreen::clicked(generator::Element element) {
  if (control_ != nullptr) generator::runClickHandler(*control_, element);
}

void GeneratorScreen::setCaption(generator::Element element, const std::string& caption) {
  QWidget& target = widget(element);
  if (auto* label = qobject_cast<QLabel*>(&target)) {
    label->setText(displayText(caption));
    fitCaption(*label);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&target)) {
    fitCaption(*button, displayText(caption));
  }
}

void GeneratorScreen::setEnabled(generator::Element element, bool enabled) { widget(element).setEnabled(enabled); }

void GeneratorScreen::setVisible(generator::Element element, bool visible) {
  widget(element).setVisible(visible);
  if (element == E::Label3) progress_->setVisible(visible && !progress_->text().isEmpty());
}

void GeneratorScreen::setText(generator::Element element, const std::string& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(&widget(element))) edit->setText(QString::fromStdString(text));
}

std::string GeneratorScreen::text(generator::Element element) const {
  auto* edit = qobject_cast<QLineEdit*>(&widget(element));
  return edit != nullptr ? edit->text().toStdString() : std::string();
}

bool GeneratorScreen::value(generator::Element element) const {
  auto* box = qobject_cast<QCheckBox*>(&widget(element));
  return box != nullptr && box->isChecked();
}

void GeneratorScreen::repaint(generator::Element element) { widget(element).repaint(); }

bool GeneratorScreen::usable(generator::Element element) const {
  const QWidget& target = widget(element);
  return target.isEnabled() && !target.isHidden();
}

bool GeneratorScreen::press(generator::Element element) {
  if (!usable(element)) return false;
  if (auto* box = qobject_cast<QCheckBox*>(&widget(element))) box->setChecked(!box->isChecked());
  return true;
}

bool GeneratorScreen::type(generator::Element element, const std::string& text) {
  if (!usable(element) || qobject_cast<QLineEdit*>(&widget(element)) == nullptr) return false;
  setText(element, text);
  return true;
}

}  // namespace ui

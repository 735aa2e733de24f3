#include "ui/qt_message_box.h"

#include <QMessageBox>

namespace ui {

namespace {

QMessageBox::Icon iconOf(platform::Icon icon) {
  switch (icon) {
    case platform::Icon::None: return QMessageBox::NoIcon;
    case platform::Icon::Exclamation: return QMessageBox::Warning;
    case platform::Icon::Information: return QMessageBox::Information;
    case platform::Icon::Question: return QMessageBox::Question;
    case platform::Icon::Critical: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(platform::Buttons buttons) {
  switch (buttons) {
    case platform::Buttons::OK: return QMessageBox::Ok;
    case platform::Buttons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
  }
  return QMessageBox::Ok;
}

}  // namespace

// Closing a box by its window frame or Escape chooses its cancelling button.
platform::Answer answerOf(int button, platform::Buttons buttons) {
  switch (button) {
    case QMessageBox::Ok: return platform::Answer::OK;
    case QMessageBox::Cancel: return platform::Answer::Cancel;
    case QMessageBox::Yes: return platform::Answer::Yes;
    case QMessageBox::No: return platform::Answer::No;
    default: break;
  }
  if (buttons == platform::Buttons::YesNo) return platform::Answer::No;
  return buttons == platform::Buttons::OKCancel ? platform::Answer::Cancel : platform::Answer::OK;
}

QString displayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

std::unique_ptr<QMessageBox> messageBoxFor(const platform::Message& message, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(iconOf(message.icon), displayText(message.title), displayText(message.text),
                                           buttonsOf(message.buttons), parent);
  if (message.buttons == platform::Buttons::YesNo) box->setEscapeButton(QMessageBox::No);
  return box;
}

platform::Answer QtMessageBox::show(const platform::Message& message) {
  auto box = messageBoxFor(message, parent_);
  return answerOf(box->exec(), message.buttons);
}

}  // namespace ui

// Message boxes as Qt's modal message boxes: the message's buttons, icon and
// title; a carriage return and line feed in the text is one line break.
// Runs on the thread of the QApplication.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

#include "platform/message_box.h"

class QWidget;

namespace ui {

class QtMessageBox : public platform::MessageBox {
 public:
  // Boxes are modal to `parent` (not owned; may be null: modal to the
  // application).
  explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
  platform::Answer show(const platform::Message& message) override;

 private:
  QWidget* parent_;
};

// A box for `message`, not shown yet, and the answer its button means.
std::unique_ptr<QMessageBox> messageBoxFor(const platform::Message& message, QWidget* parent);
platform::Answer answerOf(int button, platform::Buttons buttons);

// The system's UTF-8 text as Qt's, CR LF line breaks made single ones.
QString displayText(const std::string& text);

}  // namespace ui

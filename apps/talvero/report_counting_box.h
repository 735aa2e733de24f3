// The message boxes of a command, and the reports among them counted for
// the exit status. A question the user answers (Yes / No) is no report.
// Without a screen the boxes are written to standard error and answered as
// a user who accepts.
#pragma once

#include "platform/message_box.h"

namespace app {

class ReportCountingBox : public platform::MessageBox {
 public:
  ReportCountingBox() : shown_(console_) {}
  // Boxes shown through `inner` (not owned).
  explicit ReportCountingBox(platform::MessageBox& inner) : shown_(inner) {}

  platform::Answer show(const platform::Message& message) override {
    if (message.buttons != platform::Buttons::YesNo) ++reports_;
    return shown_.show(message);
  }
  int reports() const { return reports_; }

 private:
  platform::ConsoleMessageBox console_;
  platform::MessageBox& shown_;
  int reports_ = 0;
};

}  // namespace app

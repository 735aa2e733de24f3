// The message boxes of a command run without a screen: each written to
// standard error as "vezezivaz: text", and counted for the exit status
// unless the command says a box is no report.
#pragma once

#include <functional>
#include <utility>

#include "platform/message_box.h"

namespace app {

class ReportBox : public platform::MessageBox {
 public:
  // `isReport` tells which boxes count; every box does by default.
  explicit ReportBox(std::function<bool(const platform::Message&)> isReport = {}) : isReport_(std::move(isReport)) {}
  platform::Answer show(const platform::Message& message) override {
    if (!isReport_ || isReport_(message)) ++reports_;
    return console_.show(message);
  }
  int reports() const { return reports_; }

 private:
  std::function<bool(const platform::Message&)> isReport_;
  platform::ConsoleMessageBox console_;
  int reports_ = 0;
};

}  // namespace app

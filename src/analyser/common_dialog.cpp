/*
 * ShowOpen leaves the choice to pickFileToOpen and turns its answer into a new file name, a silent
 * return or a failure.
 */
#include "analyser/common_dialog.h"

#include "platform/failure.h"

namespace analyser {

void CommonDialog::ShowOpen() {
  std::optional<std::string> chosen = pickFileToOpen();
  if (chosen) {
    fileName_ = *chosen;
    return;
  }
  if (cancelError_) throw platform::Failure(cancelError, "Cancel was selected.");
}

std::optional<std::string> ScriptedDialog::pickFileToOpen() {
  // Recorded before the answer is taken, so a call that an exhausted script cancels is listed too.
  shown_.push_back({FileName(), Filter(), Flags(), CancelError()});
  if (answers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

}  // namespace analyser

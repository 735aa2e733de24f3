// The Common Dialog control's Open dialog: its settings, the file name it
// returns, and its cancel error.
//
// ShowOpen shows the dialog with FileName as the initial name and Filter's
// "description|pattern" pairs. A chosen file becomes FileName. A cancelled
// dialog leaves FileName as it was and, when CancelError is set, fails with
// `cancelError`; without CancelError it just returns. Implementations say
// how the user chooses (a window, a script).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace analyser {

// The dialog's failure when the user cancels and CancelError is set.
inline constexpr std::int32_t cancelError = 32755;

class CommonDialog {
 public:
  virtual ~CommonDialog() = default;

  bool CancelError() const { return cancelError_; }
  void CancelError(bool on) { cancelError_ = on; }
  const std::string& FileName() const { return fileName_; }
  void FileName(const std::string& name) { fileName_ = name; }
  const std::string& Filter() const { return filter_; }
  void Filter(const std::string& filter) { filter_ = filter; }
  long Flags() const { return flags_; }
  void Flags(long flags) { flags_ = flags; }

  void ShowOpen();

 protected:
  // Shows the Open dialog with the current settings: the path chosen, or
  // nothing when the user cancelled.
  virtual std::optional<std::string> pickFileToOpen() = 0;

 private:
  bool cancelError_ = false;
  std::string fileName_;
  std::string filter_;
  long flags_ = 0;
};

// A dialog whose user follows a script: each ShowOpen takes the next answer
// (a path, or nothing for a cancel); an exhausted script cancels.
class ScriptedDialog : public CommonDialog {
 public:
  void answerNext(std::optional<std::string> path) { answers_.push_back(std::move(path)); }

  // What each ShowOpen presented.
  struct Shown {
    std::string fileName, filter;
    long flags;
    bool cancelError;
  };
  const std::vector<Shown>& shown() const { return shown_; }

 protected:
  std::optional<std::string> pickFileToOpen() override;

 private:
  std::deque<std::optional<std::string>> answers_;
  std::vector<Shown> shown_;
};

}  // namespace analyser

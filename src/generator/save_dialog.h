// The save dialog of the command "Enregistrer sous ...", set up as a common
// dialog is: a cancel that fails, an initial file name, a filter in the
// "description|pattern" form and the classic flags.
#pragma once

#include <string>

#include "platform/failure.h"

namespace generator {

// Flags of the save dialog that the control sets.
constexpr int cdlOFNOverwritePrompt = 0x2;      // ask before replacing a file
constexpr int cdlOFNHideReadOnly = 0x4;         // no read-only check box
constexpr int cdlOFNCreatePrompt = 0x2000;      // ask before creating a file
constexpr int cdlOFNNoReadOnlyReturn = 0x8000;  // refuse a read-only target

struct SaveDialogOptions {
  bool CancelError = false;  // Cancel throws cancelSelected()
  std::string FileName;      // initial name; may be a pattern ("*.doc")
  std::string Filter;        // "Document Word|*.doc"
  int Flags = 0;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Lets the user choose where to save; returns the path chosen. With
  // CancelError, Cancel throws cancelSelected(); without, Cancel returns "".
  virtual std::string ShowSave(const SaveDialogOptions& options) = 0;
};

// 32755 "Cancel was selected.", the common dialog's cancel.
platform::Failure cancelSelected();

// Without a screen there is nobody to choose: every save is cancelled.
class CancellingSaveDialog : public SaveDialog {
 public:
  std::string ShowSave(const SaveDialogOptions& options) override;
};

}  // namespace generator

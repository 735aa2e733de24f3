#include "generator/save_dialog.h"

namespace generator {

platform::Failure cancelSelected() { return platform::Failure(32755, "Cancel was selected."); }

std::string CancellingSaveDialog::ShowSave(const SaveDialogOptions& options) {
  if (options.CancelError) throw cancelSelected();
  return "";
}

}  // namespace generator

// The printer dialog of the batch print option and of the print command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "word/printers.h"

namespace generator {

class PrinterDialog {
 public:
  virtual ~PrinterDialog() = default;
  // Lets the user choose a printer; with `printerDefault` the choice becomes
  // the system's default printer. Throws platform::Failure when the user
  // cancels a dialog set to fail on cancel.
  virtual void ShowPrinter(bool printerDefault) = 0;
};

// Without a screen there is nobody to choose: the current default printer
// stays.
class DefaultPrinterDialog : public PrinterDialog {
 public:
  void ShowPrinter(bool) override {}
};

// The printer dialog's behaviour, whatever screen shows it: the printers are
// listed with the user's default marked, the user chooses one or cancels,
// and with `printerDefault` the chosen printer becomes the user's default
// printer (the one the next print jobs go to). Cancelling changes nothing:
// the dialog is not set to fail on cancel. Failures to list the printers or
// to keep the choice are thrown (platform::Failure).
class PrinterChoiceDialog : public PrinterDialog {
 public:
  // Shows `printers`; returns the name chosen, or nothing when the user
  // cancels.
  using Chooser = std::function<std::optional<std::string>(const std::vector<word::PrinterInfo>& printers)>;

  // `printers` must outlive the dialog.
  PrinterChoiceDialog(word::Printers& printers, Chooser choose);
  void ShowPrinter(bool printerDefault) override;

 private:
  word::Printers& printers_;
  Chooser choose_;
};

}  // namespace generator

#include "generator/printer_dialog.h"

#include <utility>

namespace generator {

PrinterChoiceDialog::PrinterChoiceDialog(word::Printers& printers, Chooser choose)
    : printers_(printers), choose_(std::move(choose)) {}

void PrinterChoiceDialog::ShowPrinter(bool printerDefault) {
  const std::optional<std::string> chosen = choose_(printers_.list());
  if (chosen && printerDefault) printers_.makeDefault(*chosen);
}

}  // namespace generator

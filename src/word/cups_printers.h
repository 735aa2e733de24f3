// The printers of the user's CUPS server (the one CupsPrinter prints on).
// The default printer is kept in the user's lpoptions, as lpoptions -d keeps
// it: no administrator rights are needed, and other users keep theirs.
//
// Failures are platform::Failure 4198 naming the cause: no print server, an
// unknown printer, lpoptions that cannot be written. Each call connects
// afresh, so the list is the server's at the time.
#pragma once

#include "word/printers.h"

namespace word {

class CupsPrinters : public Printers {
 public:
  std::vector<PrinterInfo> list() override;
  void makeDefault(const std::string& name) override;
};

}  // namespace word

// The printers a user can choose from and the user's default printer: what
// a printer dialog lists and sets.
#pragma once

#include <string>
#include <vector>

namespace word {

struct PrinterInfo {
  std::string name;         // the destination: "name", or "name/instance"
  std::string description;  // what the print server says of it; may be empty
  bool isDefault = false;   // the user's default printer
};

class Printers {
 public:
  virtual ~Printers() = default;
  // Every printer, in the print server's order. Throws platform::Failure
  // when the printers cannot be listed.
  virtual std::vector<PrinterInfo> list() = 0;
  // Makes `name` the user's default printer, for this process and the next
  // ones. Throws platform::Failure for a name that is no printer.
  virtual void makeDefault(const std::string& name) = 0;
};

}  // namespace word

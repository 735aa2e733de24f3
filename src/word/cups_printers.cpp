/*
 * Lists the destinations of the user's CUPS server and moves the default mark among them. Both
 * methods open a session that closes when they return, and both spell a name through
 * destinationName, so a name from the list can be passed back to choose the default.
 */
#include "word/cups_printers.h"

#include "word/detail/cups_session.h"
#include "word/detail/errors.h"

namespace word {

using detail::cups;

namespace {

std::string destinationName(const cups_dest_t& dest) {
  return dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);
}

}  // namespace

std::vector<PrinterInfo> CupsPrinters::list() {
  const detail::CupsSession session;
  std::vector<PrinterInfo> printers;
  for (const cups_dest_t& dest : session.destinations()) {
    const char* info = cups().cupsGetOption("printer-info", dest.num_options, dest.options);
    printers.push_back({destinationName(dest), info ? info : "", dest.is_default != 0});
  }
  return printers;
}

void CupsPrinters::makeDefault(const std::string& name) {
  const detail::CupsSession session;
  session.find(name);  // fails for a name that is no printer
  const detail::DestinationList dests = session.destinations();
  // Every entry is rewritten, not just the chosen one, so the former default loses its mark before
  // the whole list is stored.
  for (cups_dest_t& dest : dests) dest.is_default = destinationName(dest) == name;
  if (cups().cupsSetDests2(session.http(), dests.size(), dests.begin()) != 0) {
    throw detail::errors::commandFailed("the default printer could not be kept in the user's lpoptions: " +
                                        std::string(cups().cupsLastErrorString()));
  }
}

}  // namespace word

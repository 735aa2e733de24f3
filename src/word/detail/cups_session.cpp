/*
 * Opens and closes the connection to the print server and looks destinations up on it. The
 * server's name is settled before connecting, so that the failures of the constructor and of find
 * can quote it.
 */
#include "word/detail/cups_session.h"

#include "word/detail/errors.h"

namespace word::detail {

namespace {

// A name that begins with a slash is a socket path and gets no port; a host becomes, for example,
// "localhost:631".
std::string serverName() {
  const std::string host = cups().cupsServer();
  return host.front() == '/' ? host : host + ":" + std::to_string(cups().ippPort());
}

}  // namespace

CupsSession::CupsSession() : server_(serverName()) {
  const CupsLibrary& library = cups();
  http_ = library.httpConnect2(library.cupsServer(), library.ippPort(), nullptr, AF_UNSPEC, library.cupsEncryption(), 1,
                               5000, nullptr);
  if (!http_) {
    throw errors::commandFailed("no print server answers at " + server_ + ": " + cups().cupsLastErrorString());
  }
}

CupsSession::~CupsSession() { cups().httpClose(http_); }

DestinationList CupsSession::destinations() const {
  cups_dest_t* dests = nullptr;
  const int count = cups().cupsGetDests2(http_, &dests);
  return DestinationList(count, dests);
}

std::shared_ptr<cups_dest_t> CupsSession::find(const std::string& name) const {
  cups_dest_t* dest = cups().cupsGetNamedDest(http_, name.empty() ? nullptr : name.c_str(), nullptr);
  // The deleter returns the single destination to libcups, which allocated it.
  if (dest) return std::shared_ptr<cups_dest_t>(dest, [](cups_dest_t* d) { cups().cupsFreeDests(1, d); });
  // The full list is fetched only after the lookup has failed, to tell an empty server from a
  // wrong name or a missing default.
  if (destinations().size() == 0) {
    throw errors::commandFailed("the print server at " + server_ + " has no printer at all");
  }
  if (!name.empty()) {
    throw errors::commandFailed("the print server at " + server_ + " has no printer named \"" + name + "\"");
  }
  throw errors::commandFailed("no printer was chosen and the print server at " + server_ + " has no default printer");
}

}  // namespace word::detail

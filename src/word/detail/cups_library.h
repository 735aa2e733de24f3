// The functions of libcups the engine calls, found when printing or a
// printer lookup first needs them (platform/program_module.h): the commands
// that never print do not load libcups and the libraries it brings in.
#pragma once

#include <cups/cups.h>

namespace word::detail {

struct CupsLibrary {
  decltype(&::cupsAddOption) cupsAddOption;
  decltype(&::cupsDoRequest) cupsDoRequest;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsFreeOptions) cupsFreeOptions;
  decltype(&::cupsGetDests2) cupsGetDests2;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsLastErrorString) cupsLastErrorString;
  decltype(&::cupsPrintFile2) cupsPrintFile2;
  decltype(&::cupsServer) cupsServer;
  decltype(&::cupsSetDests2) cupsSetDests2;
  decltype(&::cupsUser) cupsUser;
  decltype(&::httpClose) httpClose;
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::ippAddString) ippAddString;
  decltype(&::ippAddStrings) ippAddStrings;
  decltype(&::ippDelete) ippDelete;
  decltype(&::ippFindAttribute) ippFindAttribute;
  decltype(&::ippGetCount) ippGetCount;
  decltype(&::ippGetInteger) ippGetInteger;
  decltype(&::ippGetStatusCode) ippGetStatusCode;
  decltype(&::ippGetString) ippGetString;
  decltype(&::ippNewRequest) ippNewRequest;
  decltype(&::ippPort) ippPort;
};

// Loads libcups at the first call. Throws Failure 53 when it cannot be
// loaded, 91 when it lacks one of the functions; a later call tries again.
// Thread-safe.
const CupsLibrary& cups();

}  // namespace word::detail

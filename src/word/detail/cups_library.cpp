/*
 * Looks up the libcups functions by name at run time and keeps their addresses in one table. The
 * first call of cups() fills the table through load(), and later calls return the same one.
 */
#include "word/detail/cups_library.h"

#include "platform/program_module.h"

namespace word::detail {

namespace {

template <typename Function>
Function* found(const char* name) {
  return reinterpret_cast<Function*>(platform::libraryFunction(TALVERO_CUPS_SONAME, name));
}

// One name supplies both the declared type and the symbol to look up, so the two cannot differ.
#define TALVERO_CUPS(name) found<decltype(::name)>(#name)

// The table is filled by position, so this order must match the members of CupsLibrary. Swapping
// cupsServer and cupsUser, which share a type, would still compile.
CupsLibrary load() {
  return {TALVERO_CUPS(cupsAddOption),    TALVERO_CUPS(cupsDoRequest),   TALVERO_CUPS(cupsEncryption),
          TALVERO_CUPS(cupsFreeDests),    TALVERO_CUPS(cupsFreeOptions), TALVERO_CUPS(cupsGetDests2),
          TALVERO_CUPS(cupsGetNamedDest), TALVERO_CUPS(cupsGetOption),   TALVERO_CUPS(cupsLastErrorString),
          TALVERO_CUPS(cupsPrintFile2),   TALVERO_CUPS(cupsServer),      TALVERO_CUPS(cupsSetDests2),
          TALVERO_CUPS(cupsUser),         TALVERO_CUPS(httpClose),       TALVERO_CUPS(httpConnect2),
          TALVERO_CUPS(ippAddString),     TALVERO_CUPS(ippAddStrings),   TALVERO_CUPS(ippDelete),
          TALVERO_CUPS(ippFindAttribute), TALVERO_CUPS(ippGetCount),     TALVERO_CUPS(ippGetInteger),
          TALVERO_CUPS(ippGetStatusCode), TALVERO_CUPS(ippGetString),    TALVERO_CUPS(ippNewRequest),
          TALVERO_CUPS(ippPort)};
}

#undef TALVERO_CUPS

}  // namespace

const CupsLibrary& cups() {
  static const CupsLibrary library = load();
  return library;
}

}  // namespace word::detail

/*
 * Passes the document to xdg-open as an argument of its own and turns a result other than zero
 * into failure 4198.
 */
#include "generator/document_viewer.h"

#include "platform/failure.h"
#include "platform/run_program.h"

namespace generator {

void openingFailed(const std::string& path) {
  throw platform::Failure(4198, "Command failed: no application opened " + path);
}

void XdgOpenViewer::open(const std::string& path) {
  if (platform::runProgram({"xdg-open", path}) != 0) openingFailed(path);
}

}  // namespace generator

// PDFs of generated documents, written beside them through the shared
// LibreOffice converter.
#pragma once

#include <string>
#include <vector>

namespace app {

// `document` with its extension replaced by ".pdf".
std::string pdfBeside(const std::string& document);

// Converts every document in one batch; each failure is told on standard
// error after `prefix` ("talvero generate: "). False when a PDF is missing.
bool writePdfsBeside(const std::vector<std::string>& documents, const std::string& prefix);

}  // namespace app

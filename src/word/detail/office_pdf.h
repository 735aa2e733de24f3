// A document to PDF by one run of LibreOffice, headless, on a private
// profile of its own.
#pragma once

#include <string>

namespace word::detail {

// Writes the PDF of `docx` to `pdf`. Failure 53 when LibreOffice (soffice)
// cannot be started, 4198 when it does not convert the document; the
// office's messages go into the description, never to the terminal.
void officeToPdf(const std::string& docx, const std::string& pdf);

}  // namespace word::detail

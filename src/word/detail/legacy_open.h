// Opening templates of other formats: a legacy binary Word file (.doc, .dot),
// an RTF file or an OpenDocument text (.odt, .ott, LibreOffice's own), told by
// its content, is converted to .docx in a private temporary
// folder, which goes once the converted package is read. The original is
// only read. The application keeps each package it opened (or converted)
// for its later opens of the same unchanged file (opened_packages.h).
#pragma once

#include <memory>
#include <string>

namespace word {
class Application;
}  // namespace word

namespace word::detail {

class DocumentState;

// The state of the document at `path`, whatever its format: a .docx package
// read as it is, a file of another format converted by the application's converter
// first (asked for only then: the shared one starts at its first use). The state
// keeps `path` as its name. Fails with errors::unreadableFile for an empty
// file, for a legacy file that is damaged (an RTF file whose groups do not
// close, see rtf_check.h, included), holds no Word document or is
// protected by a password; with the converter's number and its cause when
// the conversion fails.
std::shared_ptr<DocumentState> openAnyFormat(Application* app, const std::string& path);

}  // namespace word::detail

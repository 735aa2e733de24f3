// What a file holds, told by its first bytes, never by its name.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/open_document.h"

namespace word::detail {

enum class FileKind {
  empty,         // no bytes at all
  package,       // a ZIP package (.docx and its kin)
  openDocument,  // an OpenDocument text package (.odt, .ott)
  compoundFile,  // an OLE compound file: legacy .doc and .dot
  rtf,           // rich text
  other,
};

// At least the first `headBytes` bytes of the file (all of a shorter one)
// are enough to tell its kind.
inline constexpr std::size_t headBytes = platform::openDocumentHeadBytes;
FileKind fileKindOf(std::string_view head);
// The usual file extension of the kind, with its dot ("" for empty, other).
std::string_view extensionOf(FileKind kind);

}  // namespace word::detail

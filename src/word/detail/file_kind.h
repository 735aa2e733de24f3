// What a file holds, told by its first bytes, never by its name.
#pragma once

#include <string_view>

namespace word::detail {

enum class FileKind {
  empty,         // no bytes at all
  package,       // a ZIP package (.docx and its kin)
  compoundFile,  // an OLE compound file: legacy .doc and .dot
  rtf,           // rich text
  other,
};

FileKind fileKindOf(std::string_view head);
// The usual file extension of the kind, with its dot ("" for empty, other).
std::string_view extensionOf(FileKind kind);

}  // namespace word::detail

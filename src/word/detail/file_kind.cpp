#include "word/detail/file_kind.h"

#include "platform/open_document.h"

namespace word::detail {

FileKind fileKindOf(std::string_view head) {
  constexpr std::string_view compoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head.empty()) return FileKind::empty;
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    return platform::beginsOpenDocumentText(head) ? FileKind::openDocument : FileKind::package;
  }
  if (head.substr(0, compoundSignature.size()) == compoundSignature) return FileKind::compoundFile;
  if (head.substr(0, 5) == "{\\rtf") return FileKind::rtf;
  return FileKind::other;
}

std::string_view extensionOf(FileKind kind) {
  switch (kind) {
    case FileKind::package: return ".docx";
    case FileKind::openDocument: return ".odt";
    case FileKind::compoundFile: return ".doc";
    case FileKind::rtf: return ".rtf";
    default: return "";
  }
}

}  // namespace word::detail

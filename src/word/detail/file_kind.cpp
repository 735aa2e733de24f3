#include "word/detail/file_kind.h"

#include <algorithm>

namespace word::detail {

namespace {

unsigned littleEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// An OpenDocument package begins with its stored "mimetype" entry, whose
// content names the document's kind: every text kind, templates included,
// begins with the text one.
bool isOpenDocumentText(std::string_view head) {
  constexpr std::size_t nameOffset = 30;  // after the local header's fixed fields
  if (head.size() < nameOffset) return false;
  const std::size_t nameLength = littleEndian16(head, 26);
  const std::size_t extraLength = littleEndian16(head, 28);
  if (head.substr(nameOffset, nameLength) != "mimetype") return false;
  const std::string_view content = head.substr(std::min(head.size(), nameOffset + nameLength + extraLength));
  return content.starts_with("application/vnd.oasis.opendocument.text");
}

}  // namespace

FileKind fileKindOf(std::string_view head) {
  constexpr std::string_view compoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head.empty()) return FileKind::empty;
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    return isOpenDocumentText(head) ? FileKind::openDocument : FileKind::package;
  }
  if (head.substr(0, compoundSignature.size()) == compoundSignature) return FileKind::compoundFile;
  if (head.substr(0, 5) == "{\\rtf") return FileKind::rtf;
  return FileKind::other;
}

std::string_view extensionOf(FileKind kind) {
  switch (kind) {
    case FileKind::package:
      return ".docx";
    case FileKind::openDocument:
      return ".odt";
    case FileKind::compoundFile:
      return ".doc";
    case FileKind::rtf:
      return ".rtf";
    default:
      return "";
  }
}

}  // namespace word::detail

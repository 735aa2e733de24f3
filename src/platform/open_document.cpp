/*
 * Recognises an OpenDocument text by reading the name and extra-field lengths from the zip local
 * header, then comparing the entry's name and content in place.
 */
#include "platform/open_document.h"

#include <algorithm>

namespace platform {

namespace {

std::size_t littleEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1]))
                                                     << 8;
}

}  // namespace

bool beginsOpenDocumentText(std::string_view head) {
  constexpr std::size_t nameOffset = 30;  // after the local header's fixed fields
  if (head.size() < nameOffset || head.substr(0, 4) != std::string_view("PK\x03\x04", 4)) return false;
  const std::size_t nameLength = littleEndian16(head, 26);
  const std::size_t extraLength = littleEndian16(head, 28);
  if (head.substr(nameOffset, nameLength) != "mimetype") return false;
  // The content follows both the name and the extra field: with an empty extra field it starts at
  // 30 + 8 + 0 = 38. The min is needed because substr throws when its start lies past the end.
  const std::string_view content = head.substr(std::min(head.size(), nameOffset + nameLength + extraLength));
  return content.starts_with("application/vnd.oasis.opendocument.text");
}

}  // namespace platform

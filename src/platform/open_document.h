// Whether a file is an OpenDocument text (LibreOffice's .odt and .ott),
// told by its first bytes, never by its name.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The first bytes that tell an OpenDocument text: the package's first
// local entry "mimetype", stored, whose content names a text kind.
inline constexpr std::size_t openDocumentHeadBytes = 128;

// True when `head` (at least the file's first openDocumentHeadBytes bytes,
// or all of a shorter file) begins an OpenDocument text package: a zip
// whose first entry is "mimetype" with a content beginning
// "application/vnd.oasis.opendocument.text" (text, text template, master).
bool beginsOpenDocumentText(std::string_view head);

}  // namespace platform

// The texts of the value language as the merger writes them: separators,
// no-value markers, number pictures, and names put into search patterns.
//
// All work on UTF-8 bytes; every sequence they look for is ASCII, so a
// multi-byte character is never cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merger {

// Every occurrence of `from` (left to right, not overlapping) becomes `to`.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// The pieces between occurrences of `separator`; an empty text has no pieces,
// a text without the separator is one piece.
std::vector<std::string> split(const std::string& text, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// `name` with a back-slash before every character that has a meaning in a
// wildcard pattern, so that it matches only itself.
std::string escapeWildcards(const std::string& name);

// "<%UNKNOWN%>" or "[<%UNKNOWN%>]", the whole value.
bool isNoValue(const std::string& value);

// Elements of a value ("@@@") joined by `elementSeparator`, each with its
// sub-values ("@@") joined by commas. The value is cut at its own separators,
// so whatever else it holds ("###" included) is written as it stands.
std::string joinElements(const std::string& value, std::string_view elementSeparator);

// A "$" of a written value stands as this character (U+FDD0, a
// noncharacter no document holds) until the clean-up of leftover keywords
// is over, so that the clean-up never takes away text of a value.
inline constexpr std::string_view shieldedDollar = "\xEF\xB7\x90";
// `value` with every "$" shielded.
std::string shieldMarks(std::string value);

// A number picture as a formula field takes it, and the value adapted to it:
// no "\#" switch, no leading blanks nor double quotes, no-break spaces for
// blanks, a decimal comma in the value when the picture has one, and no "%"
// when the picture ends with one.
void preparePicture(std::string& picture, std::string& value);

}  // namespace merger

// One line of text for any text: backslash, carriage return and line feed
// written "\\", "\r" and "\n", and read back.
#pragma once

#include <string>

namespace platform {

std::string escapeLineBreaks(const std::string& text);
// The reverse; a backslash before any other character, or a last lone
// backslash, stands for that character.
std::string unescapeLineBreaks(const std::string& text);

}  // namespace platform

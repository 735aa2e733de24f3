// UTF-8 at the engine's interfaces, UTF-32 in its text caches.
#pragma once

#include <string>
#include <string_view>

namespace word::detail {

// Invalid sequences become U+FFFD.
std::u32string toUtf32(std::string_view utf8);
void appendUtf32(std::u32string& out, std::string_view utf8);
std::string toUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t c);
void appendUtf8(std::string& out, std::u32string_view text);

}  // namespace word::detail

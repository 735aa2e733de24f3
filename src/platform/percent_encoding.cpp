/*
 * Converts byte by byte between raw text and its percent-encoded form; the decoder refuses the
 * whole value at the first malformed escape.
 */
#include "platform/percent_encoding.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentEncoded(std::string_view value, std::string_view alsoKept) {
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(value.size());
  for (const char byte : value) {
    // As a plain char a byte above 0x7F may be negative, and c >> 4 would then index outside hex;
    // unsigned, 0xE9 becomes "%E9".
    const auto c = static_cast<unsigned char>(byte);
    if (isUnreserved(c) || alsoKept.find(byte) != std::string_view::npos) {
      encoded += byte;
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 0x0F];
    }
  }
  return encoded;
}

std::optional<std::string> percentDecoded(std::string_view value, bool plusIsBlank) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+' && plusIsBlank) {
      text += ' ';
    } else if (value[i] == '%') {
      // Both digits must lie inside the value: for "%4", i + 2 is 2 and the size is 2, so it is
      // refused.
      const bool complete = i + 2 < value.size();
      const int high = complete ? hexDigit(value[i + 1]) : -1;
      const int low = complete ? hexDigit(value[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      text += static_cast<char>(high * 16 + low);
      // With the loop's own ++i this passes the whole escape, so decoded text is not decoded
      // again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      text += value[i];
    }
  }
  return text;
}

}  // namespace platform

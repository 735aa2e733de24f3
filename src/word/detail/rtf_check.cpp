#include "word/detail/rtf_check.h"

#include <cctype>

namespace word::detail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0'; }

// The length of the \binN data whose control word starts at `at` ("\bin"),
// and where its data begins; nothing when it is another control word.
std::optional<std::size_t> binaryLength(std::string_view bytes, std::size_t at, std::size_t& data) {
  if (bytes.substr(at, 4) != "\\bin") return std::nullopt;
  std::size_t i = at + 4;
  std::size_t length = 0;
  bool digits = false;
  for (; i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i])); ++i, digits = true) {
    if (length > bytes.size()) return bytes.size();  // past any end: the file is cut short
    length = length * 10 + static_cast<std::size_t>(bytes[i] - '0');
  }
  if (!digits) return std::nullopt;
  if (i < bytes.size() && bytes[i] == ' ') ++i;  // the delimiter belongs to the control word
  data = i;
  return length;
}

}  // namespace

std::optional<std::string> rtfDamage(std::string_view bytes) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\\') {
      std::size_t data = 0;
      if (const std::optional<std::size_t> length = binaryLength(bytes, i, data)) {
        if (*length > bytes.size() - data) return "it is an RTF file cut short in its binary data";
        i = data + *length - 1;
      } else {
        ++i;  // an escaped character or the first letter of a control word
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return "it is a damaged RTF file: a group closes that was never opened";
      if (--depth == 0) {
        for (++i; i < bytes.size(); ++i) {
          if (!isBlank(bytes[i])) return "it is a damaged RTF file: bytes follow the end of its document";
        }
        return std::nullopt;
      }
    }
  }
  return "it is an RTF file cut short: its groups are not closed";
}

}  // namespace word::detail

/*
 * Byte-level string helpers that hold no state and hand back new strings, except for the picture
 * step, which rewrites both its arguments. Replacement underlies the picture, sub-value and
 * shielding work; cutting and joining combine to turn a multi-element value into display text.
 */
#include "merger/value_text.h"

#include <algorithm>

namespace merger {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty `from` would match without moving `begin`, so the loop would never end.
  if (from.empty()) return text;
  std::size_t at = text.find(from);
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t begin = 0;
  // The search runs over the source, not `out`, so a `to` that contains `from` is not replaced
  // again.
  for (; at != std::string::npos; at = text.find(from, begin)) {
    out.append(text, begin, at - begin).append(to);
    begin = at + from.size();
  }
  out.append(text, begin, std::string::npos);
  return out;
}

std::vector<std::string> split(const std::string& text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t begin = 0;
  for (std::size_t at = text.find(separator); !separator.empty() && at != std::string::npos;
       at = text.find(separator, begin)) {
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  // The rest is kept even when empty: "a@@@" cut at "@@@" gives "a" and "".
  pieces.push_back(text.substr(begin));
  return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out.append(separator);
    out.append(pieces[i]);
  }
  return out;
}

std::string escapeWildcards(const std::string& name) {
  static constexpr std::string_view kSignificant = "()[]{}<>?*@!\\";
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (kSignificant.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

bool isNoValue(const std::string& value) { return value == "<%UNKNOWN%>" || value == "[<%UNKNOWN%>]"; }

std::string joinElements(const std::string& value, std::string_view elementSeparator) {
  if (value.find("@@") == std::string::npos) return value;
  // "@@@" must be cut first, as it contains "@@": "a@@b@@@c" gives "a,b" and "c".
  std::vector<std::string> elements = split(value, "@@@");
  for (auto& element : elements) element = replaceAll(std::move(element), "@@", ",");
  return join(elements, elementSeparator);
}

void preparePicture(std::string& picture, std::string& value) {
  picture = replaceAll(std::move(picture), "\\#", "");
  picture.erase(0, std::min(picture.find_first_not_of(' '), picture.size()));
  // Quotes go after the leading blanks, so blanks inside the quotes survive and become no-break
  // spaces.
  picture = replaceAll(std::move(picture), "\"", "");
  picture = replaceAll(std::move(picture), " ", "\u00A0");
  if (picture.find(',') != std::string::npos) value = replaceAll(std::move(value), ".", ",");
  // Every "%" goes, not just the last.
  if (!picture.empty() && picture.back() == '%') picture = replaceAll(std::move(picture), "%", "");
}

std::string shieldMarks(std::string value) {
  if (value.find('$') == std::string::npos) return value;
  // Each "$" grows from one byte to three, which lets writeValue detect shielding by size.
  return replaceAll(std::move(value), "$", shieldedDollar);
}

}  // namespace merger

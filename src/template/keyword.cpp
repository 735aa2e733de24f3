#include "template/keyword.h"

#include "platform/failure.h"

namespace templating {

namespace {

// Pieces of `text` between occurrences of `separator`; never empty (an empty
// text is one empty piece).
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, begin)) {
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  pieces.push_back(text.substr(begin));
  return pieces;
}

std::string_view piece(const std::vector<std::string_view>& pieces, std::size_t index) {
  if (index >= pieces.size()) throw platform::errors::indexOutOfRange();
  return pieces[index];
}

std::string removeAll(std::string_view text, std::string_view what) {
  std::string result;
  result.reserve(text.size());
  std::size_t begin = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, begin)) {
    result.append(text, begin, at - begin);
    begin = at + what.size();
  }
  result.append(text, begin);
  return result;
}

std::string unquoted(std::string_view text) { return removeAll(text, "\""); }

std::vector<std::string_view> words(std::string_view text) { return split(text, " "); }

}  // namespace

std::string keywordText(std::string_view matched) { return removeAll(matched, "$$"); }

bool isTableOpener(std::string_view text) {
  const auto opener = words(text);
  if (opener[0] != "table") return false;
  const auto condition = split(piece(opener, 1), "=");
  if (condition[0] != "condition") return false;
  const std::string left = unquoted(piece(condition, 1));
  const std::string right = unquoted(piece(condition, 2));
  return isValidKeyword(left) && isValidKeyword(right);
}

std::string tableCondition(std::string_view opener) {
  const auto condition = split(piece(words(opener), 1), "=");
  return unquoted(piece(condition, 1)) + "=" + unquoted(piece(condition, 2));
}

std::optional<std::string> tableOrderBy(std::string_view opener) {
  const auto all = words(opener);
  if (all.size() <= 2) return std::nullopt;
  return unquoted(piece(split(all[2], "="), 1));
}

bool isMultiValue(std::string_view text) { return text.starts_with("multival"); }

std::vector<std::string> multiValueNames(std::string_view text) {
  const std::string names = removeAll(text.substr(0, text.find('"')), "multival(");
  std::vector<std::string> result;
  for (std::string_view name : split(names, ",")) {
    if (!name.empty()) result.emplace_back(name);
  }
  return result;
}

bool isFormattedField(std::string_view text) { return split(text, "#").size() >= 3; }

FormattedField splitFormattedField(std::string_view text) {
  const auto pieces = split(text.substr(0, text.empty() ? 0 : text.size() - 1), "#format=\"");
  return FormattedField{std::string(piece(pieces, 0)), std::string(piece(pieces, 1))};
}

std::string fieldOutsideBlocks(std::string_view text) {
  if (!isFormattedField(text) || text.find("#format=\"") == std::string_view::npos) return std::string(text);
  return splitFormattedField(text).name;
}

}  // namespace templating

#include "word/fields/field_code.h"

#include <cmath>
#include <optional>

#include "word/fields/formula_evaluation.h"
#include "word/fields/formula_syntax.h"
#include "word/fields/number_picture.h"

namespace word::fields {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A field code split into its formula and its number picture.
struct FormulaCode {
  std::string_view expression;
  std::optional<std::string> picture;
};

// Reads a switch argument: quoted (quotes removed) or up to the next blank.
std::string_view switchArgument(std::string_view& rest) {
  rest = trimLeft(rest);
  std::size_t end = 0;
  std::string_view argument;
  if (!rest.empty() && rest.front() == '"') {
    end = rest.find('"', 1);
    argument = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    end = end == std::string_view::npos ? rest.size() : end + 1;
  } else {
    while (end < rest.size() && !isBlank(rest[end]) && rest[end] != '\\') ++end;
    argument = rest.substr(0, end);
  }
  rest.remove_prefix(end);
  return argument;
}

// Only "\#" matters to a formula; the others ("\*", "\@", "\!") are skipped.
FormulaCode splitCode(std::string_view code) {
  code = trimLeft(code);
  if (!code.empty() && code.front() == '=') code.remove_prefix(1);
  FormulaCode result;
  std::size_t backslash = code.find('\\');
  result.expression = code.substr(0, backslash);
  std::string_view rest = backslash == std::string_view::npos ? std::string_view() : code.substr(backslash);
  while (!rest.empty()) {
    if (rest.front() != '\\' || rest.size() < 2) {
      rest.remove_prefix(1);
      continue;
    }
    char name = rest[1];
    rest.remove_prefix(2);
    if (name == '!') continue;
    std::string_view argument = switchArgument(rest);
    if (name == '#' && !result.picture) result.picture = std::string(argument);
  }
  return result;
}

// With a picture that does not take "," as its decimal sign, a number written
// with "." reads as the value it means, and one written with the user's
// decimal symbol still does: a value adapted to a decimal comma reads right.
std::string_view pointDecimalFor(const std::optional<std::string>& picture) {
  if (!picture || decimalSignOf(*picture) == DecimalSign::Comma) return {};
  return ".";
}

}  // namespace

bool isCalculated(std::string_view code) {
  code = trimLeft(code);
  return !code.empty() && code.front() == '=';
}

std::string evaluate(std::string_view code, const TableContext* table, const NumberConventions& user) {
  FormulaCode parts = splitCode(code);
  // Cells are read as the picture shows numbers.
  const NumberConventions conventions = parts.picture ? shownConventions(*parts.picture, user) : user;
  ParsedFormula parsed = parseFormula(parts.expression, user, pointDecimalFor(parts.picture));
  if (!parsed.error.empty()) return parsed.error;
  FormulaValue value = evaluateExpression(parsed.expression, table, conventions);
  if (!value.error.empty()) return value.error;
  if (!std::isfinite(value.number)) return kNumberTooLarge;
  if (parts.picture) return formatNumber(value.number, *parts.picture, user);
  return formatGeneral(value.number, user);
}

}  // namespace word::fields

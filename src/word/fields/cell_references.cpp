#include "word/fields/cell_references.h"

#include <cctype>
#include <optional>

namespace word::fields {

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isWordCharacter(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

struct Reference {
  std::string column;
  long row = 0;
  std::size_t end = 0;  // just past it
};

// A reference A1 to ZZ9999 at `at`, not part of a longer name nor a call.
std::optional<Reference> referenceAt(std::string_view code, std::size_t at) {
  std::size_t i = at;
  while (i < code.size() && isLetter(code[i]) && i - at < 2) ++i;
  const std::size_t letters = i - at;
  if (letters == 0 || (i < code.size() && isLetter(code[i]))) return std::nullopt;
  const std::size_t digitsStart = i;
  while (i < code.size() && isDigit(code[i]) && i - digitsStart < 6) ++i;
  if (i == digitsStart || (i < code.size() && (isWordCharacter(code[i]) || code[i] == '('))) return std::nullopt;
  return Reference{std::string(code.substr(at, letters)),
                   std::stol(std::string(code.substr(digitsStart, i - digitsStart))), i};
}

}  // namespace

std::string followInsertedRows(std::string_view code, int row, int added) {
  // The expression stops at the first switch.
  const std::size_t switches = code.find('\\');
  const std::string_view expression = code.substr(0, switches);
  auto moved = [&](long r) { return r > row ? r + added : r; };
  std::string out;
  for (std::size_t i = 0; i < expression.size();) {
    const bool startsName = i == 0 || !isWordCharacter(expression[i - 1]);
    std::optional<Reference> first = startsName ? referenceAt(expression, i) : std::nullopt;
    if (!first) {
      out += expression[i++];
      continue;
    }
    std::optional<Reference> last;
    if (first->end < expression.size() && expression[first->end] == ':') last = referenceAt(expression, first->end + 1);
    if (!last) {
      out += first->column + std::to_string(moved(first->row));
      if (first->row == row) out += ":" + first->column + std::to_string(row + added);
      i = first->end;
      continue;
    }
    // A range is a rectangle whichever corner comes first: LibreOffice
    // writes Word's SUM(ABOVE) as <D2:D1>. Its lower corner is the one that
    // ends at the template row.
    const bool firstIsLower = first->row > last->row;
    auto follow = [&](const Reference& corner, bool lower) {
      return std::to_string(lower && corner.row == row ? row + added : moved(corner.row));
    };
    out += first->column + follow(*first, firstIsLower) + ":" + last->column + follow(*last, !firstIsLower);
    i = last->end;
  }
  if (switches != std::string_view::npos) out += code.substr(switches);
  return out;
}

}  // namespace word::fields

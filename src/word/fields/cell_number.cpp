#include "word/fields/cell_number.h"

#include <charconv>

#include "word/fields/text_units.h"

namespace word::fields {
namespace {

// Length of the blank starting at `at` (space, tab, line ends, no-break
// spaces), 0 for none.
std::size_t blankAt(std::string_view text, std::size_t at) {
  for (std::string_view blank : {" ", "\t", "\r", "\n", "\u00A0", "\u202F", "\u2007"}) {
    if (text.substr(at, blank.size()) == blank) return blank.size();
  }
  return 0;
}

// Signs that may stand beside a number without making the cell text.
std::size_t decorationAt(std::string_view text, std::size_t at) {
  if (std::size_t blank = blankAt(text, at)) return blank;
  for (std::string_view sign : {"%", "$", "\u20AC", "\u00A3"}) {
    if (text.substr(at, sign.size()) == sign) return sign.size();
  }
  return 0;
}

bool onlyDecorations(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = decorationAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

class NumberScanner {
 public:
  NumberScanner(std::string_view text, const NumberConventions& conventions) : text_(text), conventions_(conventions) {}

  CellNumber scan() {
    for (std::size_t at = 0; at < text_.size(); ++at) {
      if (startsNumber(at)) return readFrom(at);
    }
    return {};
  }

 private:
  bool startsNumber(std::size_t at) const {
    return isDigit(text_[at]) ||
           (symbolAt(conventions_.decimalSymbol, at) && isDigitAt(at + conventions_.decimalSymbol.size()));
  }

  CellNumber readFrom(std::size_t start) {
    bool negative = start > 0 && text_[start - 1] == '-';
    std::size_t begin = negative || (start > 0 && text_[start - 1] == '+') ? start - 1 : start;
    std::string ascii = negative ? "-0" : "0";  // "0" keeps ",5" a number
    std::size_t at = start;
    bool inFraction = false;
    while (at < text_.size()) {
      if (isDigit(text_[at])) {
        ascii += text_[at++];
      } else if (std::size_t group = groupAt(at); group && !inFraction && isDigitAt(at + group)) {
        at += group;
      } else if (!inFraction && symbolAt(conventions_.decimalSymbol, at) &&
                 isDigitAt(at + conventions_.decimalSymbol.size())) {
        ascii += '.';
        at += conventions_.decimalSymbol.size();
        inFraction = true;
      } else {
        break;
      }
    }
    CellNumber number;
    number.found = true;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), number.value);
    number.alone = onlyDecorations(text_.substr(0, begin)) && onlyDecorations(text_.substr(at));
    return number;
  }

  std::size_t groupAt(std::size_t at) const {
    if (symbolAt(conventions_.groupSymbol, at)) return conventions_.groupSymbol.size();
    return isBlankGroup(conventions_.groupSymbol) ? groupBlankAt(text_, at) : 0;
  }

  bool symbolAt(const std::string& symbol, std::size_t at) const {
    return !symbol.empty() && text_.substr(at, symbol.size()) == symbol;
  }

  bool isDigitAt(std::size_t at) const { return at < text_.size() && isDigit(text_[at]); }

  std::string_view text_;
  const NumberConventions& conventions_;
};

}  // namespace

CellNumber readCellNumber(std::string_view text, const NumberConventions& conventions) {
  return NumberScanner(text, conventions).scan();
}

}  // namespace word::fields

#include "word/fields/libreoffice_formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "word/fields/cell_number.h"
#include "word/fields/formula_syntax.h"
#include "word/fields/number_picture.h"

namespace word::fields {

namespace {

struct Unreadable {};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// How the stored result shows its number: the format the new result keeps.
struct ShownFormat {
  int decimals = -1;  // -1: no stored number, the general form
  char decimalSign = '.';
  std::string group;  // the digit-group symbol, empty for none
};

ShownFormat formatOf(std::string_view stored, const NumberConventions& conventions) {
  ShownFormat format;
  while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back()))) stored.remove_suffix(1);
  while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.front()))) stored.remove_prefix(1);
  if (stored.empty() || stored.find_first_of("0123456789") == std::string_view::npos) return format;
  const std::size_t sign = stored.find_last_of(".,");
  const bool decimalsFollow = sign != std::string_view::npos && sign + 1 < stored.size() &&
                              stored.find_first_not_of("0123456789", sign + 1) == std::string_view::npos &&
                              stored.size() - sign - 1 != 3;
  format.decimals = decimalsFollow ? static_cast<int>(stored.size() - sign - 1) : 0;
  if (decimalsFollow) format.decimalSign = stored[sign];
  else format.decimalSign = conventions.decimalSymbol == "," ? ',' : '.';
  const std::string_view whole = stored.substr(0, decimalsFollow ? sign : stored.size());
  for (const char* candidate : {"\u00A0", " ", ".", ","}) {
    if (whole.find(candidate) != std::string_view::npos) {
      format.group = candidate;
      break;
    }
  }
  return format;
}

std::string show(double value, const ShownFormat& format, const NumberConventions& conventions) {
  if (format.decimals < 0) return formatGeneral(value, conventions);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", format.decimals, value);
  std::string digits(buffer);
  if (digits.find_first_not_of("-0.") == std::string::npos && digits.front() == '-') digits.erase(0, 1);
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
  const bool negative = !whole.empty() && whole.front() == '-';
  if (negative) whole.erase(0, 1);
  if (!format.group.empty()) {
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, format.group);
  }
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : std::string(1, format.decimalSign) + fraction);
}

class Parser {
 public:
  Parser(std::string_view text, const TableContext* table, const NumberConventions& cells)
      : text_(text), table_(table), cells_(cells) {}

  double whole() {
    const double value = sum();
    skipBlanks();
    if (at_ != text_.size()) throw Unreadable{};
    return value;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // A word operator or function name, whole (not the start of a longer name).
  bool takeWord(std::string_view word) {
    skipBlanks();
    if (!startsWithNoCase(text_.substr(at_), word)) return false;
    const std::size_t end = at_ + word.size();
    if (end < text_.size() && std::isalnum(static_cast<unsigned char>(text_[end]))) return false;
    at_ = end;
    return true;
  }

  double sum() {
    double value = product();
    for (;;) {
      if (take('+') || takeWord("ADD")) value += product();
      else if (take('-') || takeWord("SUB")) value -= product();
      else return value;
    }
  }

  double product() {
    double value = power();
    for (;;) {
      if (take('*') || takeWord("MUL")) {
        value *= power();
      } else if (take('/') || takeWord("DIV")) {
        const double divisor = power();
        if (divisor == 0) throw Unreadable{};
        value /= divisor;
      } else if (takeWord("ROUND")) {
        const double places = std::pow(10.0, std::trunc(power()));
        value = std::round(value * places) / places;
      } else {
        return value;
      }
    }
  }

  double power() {
    const double base = unary();
    if (take('^') || takeWord("POW")) return std::pow(base, power());
    return base;
  }

  double unary() {
    if (take('-')) return -unary();
    if (take('+')) return unary();
    return factor();
  }

  double factor() {
    skipBlanks();
    if (take('(')) {
      const double value = sum();
      if (!take(')')) throw Unreadable{};
      return value;
    }
    for (const char* name : {"ABS", "SIGN", "SQRT", "INT"}) {
      if (takeWord(name)) return single(name, unary());
    }
    for (const char* name : {"SUM", "MEAN", "AVERAGE", "MIN", "MAX", "PRODUCT", "COUNT"}) {
      if (takeWord(name)) return aggregate(name, list());
    }
    if (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) {
      return number();
    }
    std::vector<std::optional<double>> cells;
    reference(cells);
    if (cells.size() != 1) throw Unreadable{};
    return cells.front().value_or(0);
  }

  static double single(std::string_view name, double value) {
    if (name == "ABS") return std::fabs(value);
    if (name == "SIGN") return value > 0 ? 1 : value < 0 ? -1 : 0;
    if (name == "INT") return std::trunc(value);
    if (value < 0) throw Unreadable{};
    return std::sqrt(value);
  }

  static double aggregate(std::string_view name, const std::vector<std::optional<double>>& items) {
    std::vector<double> numbers;
    for (const auto& item : items) {
      if (item) numbers.push_back(*item);
    }
    if (name == "COUNT") return static_cast<double>(numbers.size());
    if (numbers.empty()) return 0;
    const double total = std::accumulate(numbers.begin(), numbers.end(), 0.0);
    if (name == "SUM") return total;
    if (name == "MEAN" || name == "AVERAGE") return total / static_cast<double>(numbers.size());
    if (name == "MIN") return *std::min_element(numbers.begin(), numbers.end());
    if (name == "MAX") return *std::max_element(numbers.begin(), numbers.end());
    double product = 1;
    for (double n : numbers) product *= n;
    return product;
  }

  // A function's items: cells of ranges (empty where a cell holds no
  // number) and values, separated by "|", in parentheses or not.
  std::vector<std::optional<double>> list() {
    std::vector<std::optional<double>> items;
    const bool parenthesised = take('(');
    do {
      skipBlanks();
      if (at_ < text_.size() && (text_[at_] == '<' || std::isalpha(static_cast<unsigned char>(text_[at_]))) &&
          looksLikeReference()) {
        reference(items);
      } else {
        items.emplace_back(sum());
      }
    } while (take('|') || (parenthesised && take(';')));
    if (parenthesised && !take(')')) throw Unreadable{};
    return items;
  }

  bool looksLikeReference() const {
    std::size_t at = at_;
    if (text_[at] == '<') return true;
    while (at < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at]))) ++at;
    return at < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at]));
  }

  double number() {
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) ++at_;
    const std::string digits(text_.substr(start, at_ - start));
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) throw Unreadable{};
    return value;
  }

  struct Cell {
    int row = 0, column = 0;
  };

  // "A1", "<A1>", "<Table1.A1>", and ranges of two of them joined by ":".
  void reference(std::vector<std::optional<double>>& cells) {
    const bool bracketed = take('<');
    const Cell first = cellName();
    Cell last = first;
    if (take(':')) last = cellName();
    if (bracketed && !take('>')) throw Unreadable{};
    if (!table_) throw Unreadable{};
    for (int row = std::min(first.row, last.row); row <= std::max(first.row, last.row); ++row) {
      for (int column = std::min(first.column, last.column); column <= std::max(first.column, last.column); ++column) {
        cells.push_back(cellValue(row, column));
      }
    }
  }

  Cell cellName() {
    skipBlanks();
    // A table's name before a "." ("Table1.A1") is the field's own table here.
    std::size_t name = at_;
    while (name < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[name])) || text_[name] == '_')) ++name;
    if (name > at_ && name < text_.size() && text_[name] == '.' &&
        std::isalpha(static_cast<unsigned char>(text_[at_]))) {
      at_ = name + 1;
    }
    Cell cell;
    const std::size_t start = at_;
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) {
      // Three letters at most: a longer name is no cell, and would overflow.
      if (at_ - start == 3) throw Unreadable{};
      cell.column = cell.column * 26 + (std::toupper(static_cast<unsigned char>(text_[at_])) - 'A' + 1);
      ++at_;
    }
    if (at_ == start) throw Unreadable{};
    const std::size_t digits = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      cell.row = cell.row * 10 + (text_[at_] - '0');
      if (cell.row > 32767) throw Unreadable{};
      ++at_;
    }
    if (at_ == digits || cell.row == 0) throw Unreadable{};
    return cell;
  }

  // A cell's text holding one kind of sign only shows which is its decimal
  // sign; otherwise it is read as the result is shown.
  std::optional<double> cellValue(int row, int column) const {
    if (row > table_->rowCount() || column > table_->cellCount(row)) throw Unreadable{};
    const std::string text = table_->cellText(row, column);
    const bool point = text.find('.') != std::string::npos;
    const bool comma = text.find(',') != std::string::npos;
    NumberConventions conventions = cells_;
    if (point != comma) {
      conventions.decimalSymbol = point ? "." : ",";
      conventions.groupSymbol = "\u00A0";
    }
    const CellNumber read = readCellNumber(text, conventions);
    if (!read.found) return std::nullopt;
    return read.value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  const TableContext* table_;
  const NumberConventions& cells_;
};

}  // namespace

bool isLibreOfficeFormula(std::string_view expression) {
  while (!expression.empty() && std::isspace(static_cast<unsigned char>(expression.front())))
    expression.remove_prefix(1);
  return startsWithNoCase(expression, "ooow:");
}

std::optional<std::string> evaluateLibreOffice(std::string_view expression, const TableContext* table,
                                               std::string_view stored, const NumberConventions& conventions) {
  while (!expression.empty() && std::isspace(static_cast<unsigned char>(expression.front())))
    expression.remove_prefix(1);
  if (isLibreOfficeFormula(expression)) expression.remove_prefix(5);
  const ShownFormat format = formatOf(stored, conventions);
  // Cells are read with the decimal sign the result is shown with.
  NumberConventions cells = conventions;
  cells.decimalSymbol = std::string(1, format.decimalSign);
  cells.groupSymbol = format.group.empty() ? (format.decimalSign == '.' ? "," : "\u00A0") : format.group;
  try {
    const double value = Parser(expression, table, cells).whole();
    if (!std::isfinite(value)) return std::nullopt;
    return show(value, format, conventions);
  } catch (const Unreadable&) {
    return std::nullopt;
  }
}

std::optional<std::string> formulaResult(std::string_view code, const TableContext* table, std::string_view stored,
                                         const NumberConventions& conventions) {
  std::string_view expression = code;
  while (!expression.empty() && std::isspace(static_cast<unsigned char>(expression.front())))
    expression.remove_prefix(1);
  if (!expression.empty() && expression.front() == '=') expression.remove_prefix(1);
  expression = expression.substr(0, expression.find('\\'));
  const bool wordReads =
      !isLibreOfficeFormula(expression) &&
      (parseFormula(expression, conventions).error.empty() || parseFormula(expression, conventions, ".").error.empty());
  if (wordReads) return evaluate(code, table, conventions);
  return evaluateLibreOffice(expression, table, stored, conventions);
}

}  // namespace word::fields

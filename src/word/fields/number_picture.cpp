#include "word/fields/number_picture.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "word/fields/decimal_digits.h"
#include "word/fields/field_code.h"
#include "word/fields/text_units.h"

namespace word::fields {
namespace {

enum class Kind { Digit, Decimal, Group, Sign, Literal };

struct Item {
  Kind kind;
  std::string text;  // the place ('0', '#', 'x'), the sign, or the literal
};

// One section of a picture (positive, negative or zero), read once.
struct Section {
  std::vector<Item> items;
  int integerPlaces = 0;
  int precision = 0;     // fractional digits shown
  int integerKept = -1;  // digits an integer "x" keeps, -1 without one
  bool grouping = false;
  bool hasSign = false;
};

bool isPlace(char c) { return c == '0' || c == '#' || c == 'x'; }

// Splits at ";" outside quoted text.
std::vector<std::string_view> splitSections(std::string_view picture) {
  std::vector<std::string_view> sections;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(picture.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(picture.substr(start));
  return sections;
}

class SectionReader {
 public:
  SectionReader(std::string_view text, const NumberConventions& conventions) : text_(text), conventions_(conventions) {}

  Section read() {
    while (at_ < text_.size()) readItem();
    measure();
    return std::move(section_);
  }

 private:
  void readItem() {
    char c = text_[at_];
    if (c == '\'' || c == '"') return readQuoted(c);
    if (!afterDecimal_ && startsWith(conventions_.decimalSymbol)) {
      afterDecimal_ = true;
      return add(Kind::Decimal, conventions_.decimalSymbol);
    }
    if (!afterDecimal_ && startsWith(conventions_.groupSymbol)) return add(Kind::Group, conventions_.groupSymbol);
    if (c == ' ' && blankBetweenIntegerPlaces()) return add(Kind::Group, " ");
    if (isPlace(c)) return add(Kind::Digit, std::string(1, c));
    if (c == '-' || c == '+') return add(Kind::Sign, std::string(1, c));
    add(Kind::Literal, std::string(text_.substr(at_, utf8Length(static_cast<unsigned char>(c)))));
  }

  void readQuoted(char quote) {
    std::size_t close = text_.find(quote, at_ + 1);
    std::size_t end = close == std::string_view::npos ? text_.size() : close;
    section_.items.push_back({Kind::Literal, std::string(text_.substr(at_ + 1, end - at_ - 1))});
    at_ = close == std::string_view::npos ? text_.size() : close + 1;
  }

  // A plain blank stands for a no-break-space group symbol, as typed by hand.
  bool blankBetweenIntegerPlaces() const {
    return !afterDecimal_ && isBlankGroup(conventions_.groupSymbol) && !section_.items.empty() &&
           section_.items.back().kind == Kind::Digit && at_ + 1 < text_.size() && isPlace(text_[at_ + 1]);
  }

  bool startsWith(const std::string& symbol) const {
    return !symbol.empty() && text_.substr(at_, symbol.size()) == symbol;
  }

  void add(Kind kind, std::string text) {
    at_ += text.size();
    section_.items.push_back({kind, std::move(text)});
  }

  void measure() {
    bool afterDecimal = false;
    int fractionPlaces = 0;
    int xFraction = -1;
    int xInteger = -1;
    for (const Item& item : section_.items) {
      if (item.kind == Kind::Decimal) afterDecimal = true;
      if (item.kind == Kind::Group) section_.grouping = true;
      if (item.kind == Kind::Sign) section_.hasSign = true;
      if (item.kind != Kind::Digit) continue;
      if (afterDecimal) {
        if (item.text == "x" && xFraction < 0) xFraction = fractionPlaces + 1;
        ++fractionPlaces;
      } else {
        if (item.text == "x") xInteger = section_.integerPlaces;
        ++section_.integerPlaces;
      }
    }
    section_.precision = xFraction >= 0 ? xFraction : fractionPlaces;
    if (xInteger >= 0) section_.integerKept = section_.integerPlaces - xInteger;
  }

  std::string_view text_;
  const NumberConventions& conventions_;
  std::size_t at_ = 0;
  bool afterDecimal_ = false;
  Section section_;
};

// Writes one section's items for a number; a minus sign with nowhere else to
// go lands just before the first digit.
class SectionWriter {
 public:
  SectionWriter(const Section& section, const DecimalDigits& digits, int sign, bool leadingMinus,
                const NumberConventions& conventions)
      : section_(section), digits_(digits), sign_(sign), pendingMinus_(leadingMinus), conventions_(conventions) {
    integer_ = digits.integer;
    if (section.integerKept >= 0 && static_cast<int>(integer_.size()) > section.integerKept) {
      integer_.erase(0, integer_.size() - static_cast<std::size_t>(section.integerKept));
      integer_.erase(0, std::min(integer_.find_first_not_of('0'), integer_.size()));
    }
  }

  std::string write() {
    int integerPlace = 0;
    int fractionPlace = 0;
    bool afterDecimal = false;
    for (const Item& item : section_.items) {
      switch (item.kind) {
        case Kind::Digit:
          if (afterDecimal) {
            writeFractionPlace(item.text[0], fractionPlace++);
          } else {
            writeIntegerPlace(item.text[0], integerPlace++);
          }
          break;
        case Kind::Decimal:
          if (section_.integerPlaces == 0) writeExcessDigits();
          digit(conventions_.decimalSymbol);
          afterDecimal = true;
          break;
        case Kind::Group: break;  // groups follow the digits, wherever the picture puts them
        case Kind::Sign: out_ += signText(item.text[0]); break;
        case Kind::Literal: out_ += item.text; break;
      }
    }
    return out_;
  }

 private:
  int digitCount() const { return static_cast<int>(integer_.size()); }

  // The integer digit `fromRight` places left of the units, or 0 for none.
  char integerDigit(int fromRight) const {
    return fromRight < digitCount() ? integer_[static_cast<std::size_t>(digitCount() - 1 - fromRight)] : '\0';
  }

  void writeIntegerPlace(char place, int index) {
    if (index == 0) writeExcessDigits();
    int fromRight = section_.integerPlaces - 1 - index;
    if (char d = integerDigit(fromRight)) {
      digit(std::string(1, d));
    } else if (place == '0') {
      digit("0");
    } else {
      blank();
    }
    writeGroupAfter(fromRight);
  }

  // Digits beyond the picture's integer places, all shown at its left.
  void writeExcessDigits() {
    for (int fromRight = digitCount() - 1; fromRight >= section_.integerPlaces; --fromRight) {
      digit(std::string(1, integerDigit(fromRight)));
      writeGroupAfter(fromRight);
    }
  }

  void writeGroupAfter(int fromRight) {
    if (!section_.grouping || fromRight == 0 || fromRight % 3 != 0) return;
    if (lastWasDigit_) {
      out_ += conventions_.groupSymbol;
    } else {
      out_ += ' ';
    }
  }

  void writeFractionPlace(char place, int index) {
    if (index >= section_.precision) return;
    const std::string& fraction = digits_.fraction;
    const auto at = static_cast<std::size_t>(index);
    bool onlyZerosFollow = fraction.find_first_not_of('0', at) == std::string::npos;
    if (place == '#' && onlyZerosFollow) {
      blank();
    } else {
      digit(std::string(1, fraction[at]));
    }
  }

  std::string signText(char item) const {
    if (sign_ < 0) return "-";
    if (item == '+' && sign_ > 0) return "+";
    return " ";
  }

  void digit(const std::string& text) {
    if (pendingMinus_) {
      out_ += '-';
      pendingMinus_ = false;
    }
    out_ += text;
    lastWasDigit_ = true;
  }

  void blank() {
    out_ += ' ';
    lastWasDigit_ = false;
  }

  const Section& section_;
  const DecimalDigits& digits_;
  std::string integer_;
  int sign_;
  bool pendingMinus_;
  const NumberConventions& conventions_;
  std::string out_;
  bool lastWasDigit_ = false;
};

// The first section of a picture without its quoted text.
std::string unquotedFirstSection(std::string_view picture) {
  const std::string_view section = splitSections(picture).front();
  std::string plain;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      plain += c;
    }
  }
  return plain;
}

// The lone "," at `comma` has "#" places just before it and exactly three
// digit places after it, and nothing follows them.
bool isThousandsGrouping(const std::string& plain, std::size_t comma) {
  if (plain.find(',') != comma || comma == 0 || plain[comma - 1] != '#') return false;
  const std::string after = plain.substr(comma + 1);
  if (after.size() != 3 || !std::all_of(after.begin(), after.end(), isPlace)) return false;
  const std::size_t placesBefore = plain.find_last_not_of('#', comma - 1);
  return placesBefore == std::string::npos || !isPlace(plain[placesBefore]);
}

bool isZero(const DecimalDigits& digits) {
  return digits.integer.empty() && digits.fraction.find_first_not_of('0') == std::string::npos;
}

}  // namespace

std::string formatGeneral(double value, const NumberConventions& conventions) {
  if (!std::isfinite(value)) return kNumberTooLarge;
  DecimalDigits digits = decimalDigits(value, 2);
  digits.fraction.erase(digits.fraction.find_last_not_of('0') + 1);
  std::string text = digits.negative ? "-" : "";
  text += digits.integer.empty() ? "0" : digits.integer;
  if (!digits.fraction.empty()) text += conventions.decimalSymbol + digits.fraction;
  return text;
}

DecimalSign decimalSignOf(std::string_view picture) {
  const std::string plain = unquotedFirstSection(picture);
  const std::size_t point = plain.find('.');
  const std::size_t comma = plain.rfind(',');
  if (point != std::string::npos)
    return comma == std::string::npos || comma < point ? DecimalSign::Point : DecimalSign::Comma;
  if (comma == std::string::npos) return DecimalSign::None;
  return isThousandsGrouping(plain, comma) ? DecimalSign::Point : DecimalSign::Comma;
}

NumberConventions shownConventions(std::string_view picture, const NumberConventions& user) {
  if (decimalSignOf(picture) != DecimalSign::Point) return user;
  NumberConventions english = user;
  english.decimalSymbol = ".";
  english.groupSymbol = ",";
  return english;
}

std::string formatNumber(double value, std::string_view picture, const NumberConventions& user) {
  if (!std::isfinite(value)) return kNumberTooLarge;
  if (picture.empty()) return formatGeneral(value, user);
  const NumberConventions conventions = shownConventions(picture, user);
  std::vector<Section> sections;
  for (std::string_view text : splitSections(picture)) sections.push_back(SectionReader(text, conventions).read());

  const Section& positive = sections[0];
  DecimalDigits digits = decimalDigits(value, positive.precision);
  if (isZero(digits)) {
    const Section& zero = sections.size() >= 3 ? sections[2] : positive;
    return SectionWriter(zero, decimalDigits(0, zero.precision), 0, false, conventions).write();
  }
  if (value < 0 && sections.size() >= 2) {
    const Section& negative = sections[1];
    return SectionWriter(negative, decimalDigits(-value, negative.precision), -1, false, conventions).write();
  }
  bool leadingMinus = digits.negative && !positive.hasSign;
  return SectionWriter(positive, digits, value < 0 ? -1 : 1, leadingMinus, conventions).write();
}

}  // namespace word::fields

#include "word/fields/general_format.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace word::fields {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Capitals for the first letter of the first word, or of every word.
std::string capitalised(const std::string& text, bool everyWord, const icu::Locale& locale) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString out;
  bool atWordStart = true;
  bool done = false;
  for (int32_t i = 0; i < unicode.length();) {
    const UChar32 c = unicode.char32At(i);
    const bool letter = u_isalpha(c);
    icu::UnicodeString piece(c);
    if (letter && atWordStart && !done) {
      piece.toUpper(locale);
      if (!everyWord) done = true;
    }
    out += piece;
    atWordStart = !letter && !u_isdigit(c) && c != '\'' && c != 0x2019;
    i += U16_LENGTH(c);
  }
  return utf8(out);
}

std::string roman(long value) {
  static const std::pair<long, const char*> kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                        {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                        {5, "V"},    {4, "IV"},   {1, "I"}};
  std::string out;
  for (const auto& [step, letters] : kSteps) {
    for (; value >= step; value -= step) out += letters;
  }
  return out;
}

// Word's letters: 1 A ... 26 Z, 27 AA, 28 BB, ..., 53 AAA.
std::string alphabetic(long value) {
  if (value < 1) return {};
  const long repeat = (value - 1) / 26 + 1;
  return std::string(static_cast<std::size_t>(repeat), static_cast<char>('A' + (value - 1) % 26));
}

const char* const kUnits[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                              "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                              "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string belowThousand(long value) {
  std::string out;
  if (value >= 100) {
    out = std::string(kUnits[value / 100]) + " hundred";
    value %= 100;
    if (value == 0) return out;
    out += " ";
  }
  if (value < 20) return out + kUnits[value];
  out += kTens[value / 10];
  if (value % 10) out += std::string("-") + kUnits[value % 10];
  return out;
}

std::string cardinal(long value) {
  if (value < 0) return "minus " + cardinal(-value);
  if (value < 1000) return belowThousand(value);
  static const std::pair<long, const char*> kScales[] = {
      {1000000000L, "billion"}, {1000000L, "million"}, {1000L, "thousand"}};
  std::string out;
  for (const auto& [scale, word] : kScales) {
    if (value >= scale) {
      if (!out.empty()) out += " ";
      out += belowThousand(value / scale) + " " + word;
      value %= scale;
    }
  }
  if (value) out += " " + belowThousand(value);
  return out;
}

// "twenty-three" -> "twenty-third": the last word takes the ordinal ending.
std::string ordinalWords(const std::string& cardinalText) {
  static const std::pair<const char*, const char*> kIrregular[] = {
      {"one", "first"},    {"two", "second"}, {"three", "third"},   {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  std::size_t start = cardinalText.find_last_of(" -");
  start = start == std::string::npos ? 0 : start + 1;
  const std::string last = cardinalText.substr(start);
  const std::string head = cardinalText.substr(0, start);
  for (const auto& [word, ordinal] : kIrregular) {
    if (last == word) return head + ordinal;
  }
  if (!last.empty() && last.back() == 'y') return head + last.substr(0, last.size() - 1) + "ieth";
  return head + last + "th";
}

std::string ordinalSuffix(long value) {
  const long lastTwo = std::labs(value) % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  switch (std::labs(value) % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::string dollarText(double value) {
  const long cents = std::lround(std::fabs(value) * 100);
  std::string out = value < 0 ? "minus " : "";
  out += cardinal(cents / 100) + " and ";
  const long fraction = cents % 100;
  out += (fraction < 10 ? "0" : "") + std::to_string(fraction) + "/100";
  return out;
}

std::string hex(long value) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned long>(value), 16);
  std::string out(buffer, error == std::errc() ? end : buffer);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The largest numbers each form shows; beyond, the result keeps its digits.
// Words go up to the billions. Roman numerals and letters grow with the
// number: without a bound, a large one would fill the memory.
constexpr double kLargestWhole = 9e18;  // within a long, so that lround is defined
constexpr long kLargestInWords = 999999999999L;
constexpr long kLargestRoman = 32767;
constexpr long kLargestAlphabetic = 780;

bool showable(const std::string& form, long whole) {
  if (form == "cardtext" || form == "ordtext" || form == "dollartext") return std::labs(whole) <= kLargestInWords;
  if (form == "roman") return whole <= kLargestRoman;
  if (form == "alphabetic") return whole <= kLargestAlphabetic;
  return true;
}

std::optional<std::string> numberForm(const std::string& form, double number) {
  if (!(std::fabs(number) <= kLargestWhole)) return std::nullopt;
  const long whole = std::lround(number);
  if (!showable(form, whole)) return std::nullopt;
  if (form == "arabic") return std::to_string(whole);
  if (form == "cardtext") return cardinal(whole);
  if (form == "ordtext") return ordinalWords(cardinal(whole));
  if (form == "ordinal") return std::to_string(whole) + ordinalSuffix(whole);
  if (form == "dollartext") return dollarText(number);
  if (form == "hex") return whole >= 0 ? std::optional<std::string>(hex(whole)) : std::nullopt;
  if (whole < 1) return std::nullopt;  // no Roman numeral nor letter for these
  if (form == "roman") return roman(whole);
  if (form == "alphabetic") return alphabetic(whole);
  return std::nullopt;
}

}  // namespace

std::optional<double> resultNumber(std::string_view result, const std::string& decimalSymbol) {
  std::string ascii;
  std::size_t at = 0;
  while (at < result.size() && result[at] == ' ') ++at;
  if (at < result.size() && (result[at] == '-' || result[at] == '+')) ascii += result[at++];
  bool digits = false;
  for (; at < result.size(); ++at) {
    if (result[at] >= '0' && result[at] <= '9') {
      ascii += result[at];
      digits = true;
    } else if (!decimalSymbol.empty() && result.substr(at, decimalSymbol.size()) == decimalSymbol) {
      ascii += '.';
      at += decimalSymbol.size() - 1;
    } else {
      break;
    }
  }
  while (at < result.size() && result[at] == ' ') ++at;
  if (!digits || at != result.size()) return std::nullopt;
  double value = 0;
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

std::string applyGeneralFormat(const std::string& result, std::string_view name, const std::string& locale,
                               const std::string& decimalSymbol) {
  const std::string form = lower(name);
  if (form == "upper") return utf8(icu::UnicodeString::fromUTF8(result).toUpper(icu::Locale(locale.c_str())));
  if (form == "lower") return utf8(icu::UnicodeString::fromUTF8(result).toLower(icu::Locale(locale.c_str())));
  if (form == "firstcap") return capitalised(result, false, icu::Locale(locale.c_str()));
  if (form == "caps") return capitalised(result, true, icu::Locale(locale.c_str()));
  if (form == "mergeformat" || form == "charformat") return result;
  const std::optional<double> number = resultNumber(result, decimalSymbol);
  if (!number) return result;
  std::optional<std::string> shown = numberForm(form, *number);
  if (!shown) return result;
  // The case of the switch's name tells Roman from roman, ALPHABETIC from alphabetic.
  const bool capitals = !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
                        (form == "roman" || std::isupper(static_cast<unsigned char>(name[1])));
  if ((form == "roman" || form == "alphabetic") && !capitals) {
    *shown = lower(*shown);
  }
  return *shown;
}

}  // namespace word::fields

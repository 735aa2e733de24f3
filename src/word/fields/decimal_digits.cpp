#include "word/fields/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace word::fields {
namespace {

constexpr int kSignificant = 15;

// The significant digits of |value| and the power of ten of the first one.
struct Scientific {
  std::string digits;
  int exponent = 0;
};

Scientific scientific(double value) {
  char buffer[64];
  auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, kSignificant - 1);
  std::string text(buffer, written.ptr);
  std::size_t e = text.find('e');
  Scientific result;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') result.digits += text[i];
  }
  result.exponent = std::stoi(text.substr(e + 1));
  return result;
}

// Adds one unit to the last digit of `digits`; true when it carries out.
bool incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

DecimalDigits decimalDigits(double value, int places) {
  DecimalDigits result;
  if (value == 0 || !std::isfinite(value)) {
    result.fraction.assign(static_cast<std::size_t>(places), '0');
    return result;
  }
  Scientific s = scientific(value);
  // Digits aligned so that the first `whole` of them form the integer part.
  int whole = s.exponent + 1;
  std::string digits = s.digits;
  if (whole < 0) {
    digits.insert(0, static_cast<std::size_t>(-whole), '0');
    whole = 0;
  }
  const std::size_t kept = static_cast<std::size_t>(whole) + static_cast<std::size_t>(places);
  if (digits.size() < kept) digits.append(kept - digits.size(), '0');
  bool roundUp = digits.size() > kept && digits[kept] >= '5';
  digits.resize(kept);
  if (roundUp && incrementDigits(digits)) {
    digits.insert(0, 1, '1');
    ++whole;
  }
  result.integer = digits.substr(0, static_cast<std::size_t>(whole));
  result.fraction = digits.substr(static_cast<std::size_t>(whole));
  result.integer.erase(0, std::min(result.integer.find_first_not_of('0'), result.integer.size()));
  result.negative = value < 0 && digits.find_first_not_of('0') != std::string::npos;
  return result;
}

double roundHalfAway(double value, int places) {
  // Beyond these, every double is already whole or already zero.
  constexpr int kWidest = 340;
  if (!std::isfinite(value) || places > kWidest) return value;
  if (places < -kWidest) return 0;
  if (places < 0) {
    double scale = std::pow(10.0, -places);
    return roundHalfAway(value / scale, 0) * scale;
  }
  DecimalDigits d = decimalDigits(value, places);
  std::string text = (d.negative ? "-" : "") + (d.integer.empty() ? "0" : d.integer) + "." + d.fraction + "0";
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

}  // namespace word::fields

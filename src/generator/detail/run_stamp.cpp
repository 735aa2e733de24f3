/*
 * Holds a time of day as a whole number of units plus a count of decimals, so that stepping to the
 * next stamp and comparing two stamps are exact integer work. Floating point is used only on the
 * way in, in of().
 */
#include "generator/detail/run_stamp.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace generator {

namespace {

constexpr int significantDigits = 7;

// Below 1 the logarithm would be negative, or infinite for 0, so such values count as having one
// integer digit.
int integerDigits(double value) { return value >= 1.0 ? static_cast<int>(std::floor(std::log10(value))) + 1 : 1; }

std::int64_t powerOfTen(int exponent) {
  std::int64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

double secondsSinceLocalMidnight() {
  auto now = std::chrono::system_clock::now();
  std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  auto fraction = now - std::chrono::system_clock::from_time_t(whole);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::chrono::duration<double>(fraction).count();
}

}  // namespace

RunStamp RunStamp::of(double seconds) {
  double single = static_cast<float>(seconds);
  // 45123.45 has five integer digits, which leaves two decimals and gives 4512345 units.
  int decimals = significantDigits > integerDigits(single) ? significantDigits - integerDigits(single) : 0;
  return RunStamp(std::llround(single * static_cast<double>(powerOfTen(decimals))), decimals);
}

RunStamp RunStamp::now() { return of(secondsSinceLocalMidnight()); }

// For 9999.999 against 10000.00, the products are 9999999 * 100 and 1000000 * 1000, so the first
// is smaller although it has more units.
bool RunStamp::operator<(const RunStamp& other) const {
  // Both sides at the finer of the two precisions; values stay below 10^8.
  return units_ * powerOfTen(other.decimals_) < other.units_ * powerOfTen(decimals_);
}

std::string RunStamp::text(char decimalPoint) const {
  std::int64_t scale = powerOfTen(decimals_);
  // Adding the scale puts a 1 in front that substr drops again: with two decimals, 5 becomes
  // "105", then "05".
  std::string fraction = std::to_string(units_ % scale + scale).substr(1);  // zero-padded
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string whole = std::to_string(units_ / scale);
  return fraction.empty() ? whole : whole + decimalPoint + fraction;
}

char userDecimalPoint() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return '.';
  const char* point = nl_langinfo_l(RADIXCHAR, user);
  // The character is copied before freelocale, since the string belongs to the locale being freed.
  char result = point != nullptr && point[0] != '\0' ? point[0] : '.';
  freelocale(user);
  return result;
}

}  // namespace generator

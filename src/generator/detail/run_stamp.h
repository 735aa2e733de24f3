// The run stamp that makes the names of a cycle's files: the seconds elapsed
// since local midnight as a single-precision number, in up to seven
// significant digits, written with the user's decimal point ("45123,45"
// under a French locale, "45123.45" under the C locale).
#pragma once

#include <cstdint>
#include <string>

namespace generator {

class RunStamp {
 public:
  // The stamp of `seconds` since midnight, taken at single precision.
  static RunStamp of(double seconds);
  // The stamp of the local time now.
  static RunStamp now();

  // The following value in the last of the stamp's digits (45123,45 ->
  // 45123,46; 45123,99 -> 45124).
  RunStamp next() const { return RunStamp(units_ + 1, decimals_); }

  // Compares the values, whatever the digits each is written with.
  bool operator<(const RunStamp& other) const;

  // Trailing zeros of the fraction and a lone decimal point are left out.
  std::string text(char decimalPoint) const;

 private:
  RunStamp(std::int64_t units, int decimals) : units_(units), decimals_(decimals) {}

  std::int64_t units_;  // the value in units of the last digit
  int decimals_;
};

// The decimal point of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG),
// whatever the program's own locale; "." when that locale is not available.
char userDecimalPoint();

}  // namespace generator

// A number as the decimal digits a reader sees, rounded half away from zero.
//
// Rounding works on the shortest decimal form of 15 significant digits, so
// 1.005 rounds to 1.01 at two places as written, not as stored in binary.
#pragma once

#include <string>

namespace word::fields {

struct DecimalDigits {
  bool negative = false;  // only when a non-zero digit remains
  std::string integer;    // no leading zeros; empty for a zero integer part
  std::string fraction;   // exactly `places` digits
};

// `value` (finite) rounded to `places` fractional digits (0 or more).
DecimalDigits decimalDigits(double value, int places);

// `value` rounded half away from zero to `places` digits after the point;
// a negative `places` rounds to tens, hundreds...
double roundHalfAway(double value, int places);

}  // namespace word::fields

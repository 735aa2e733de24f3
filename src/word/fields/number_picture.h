// Numbers shown without a picture, and the decimal sign a picture takes.
#pragma once

#include <string>
#include <string_view>

#include "word/number_conventions.h"

namespace word::fields {

// Word's general form of a field result: a minus sign when negative, no
// digit grouping, at most two decimals without trailing zeros, no decimal
// symbol for a whole number.
std::string formatGeneral(double value, const NumberConventions& conventions);

// Which sign a number picture writes its decimal places with. A picture is
// written the English way (`Point`) when its "." comes after its "," or stands
// alone ("#,##0.00", "0.00"), and when its only "," stands between "#" places
// and exactly three digit places that end the picture ("#,##0", "$#,###"):
// that "," is a digit grouping, as in English-style templates, while "0,000"
// keeps three decimals. Any other picture holding a "," takes it as its
// decimal sign (`Comma`: "# ##0,00", "0,00"); one with neither has `None`.
// Quoted text is passed over; only the first (positive) section is read.
enum class DecimalSign { Comma, Point, None };
DecimalSign decimalSignOf(std::string_view picture);

// The conventions a number is shown in through `picture`: "." and "," for a
// picture written the English way, whatever the user's; the user's otherwise.
NumberConventions shownConventions(std::string_view picture, const NumberConventions& user);

// The text shown for a number no picture can hold (infinite or not a number).
inline constexpr const char* kNumberTooLarge = "!Number Too Large To Format";

}  // namespace word::fields

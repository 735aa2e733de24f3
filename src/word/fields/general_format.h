// The general formatting switch (\*) of a field: case, number forms and
// numbers in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace word::fields {

// `result` through one \* switch, named without case: Upper, Lower,
// FirstCap, Caps (ICU case mapping in `locale`); Arabic, Roman, roman,
// ALPHABETIC, alphabetic, Ordinal, CardText, OrdText, DollarText, Hex (on the
// number the result holds, read with `decimalSymbol`; words in English, as
// Word writes them). MERGEFORMAT and CHARFORMAT concern the result's look and
// leave its text; so does an unknown name, or a number format on a result
// that holds no number.
std::string applyGeneralFormat(const std::string& result, std::string_view name, const std::string& locale,
                               const std::string& decimalSymbol);

// The number a result holds: optional blanks and sign, digits, the decimal
// symbol and digits; none when anything else is there.
std::optional<double> resultNumber(std::string_view result, const std::string& decimalSymbol);

}  // namespace word::fields

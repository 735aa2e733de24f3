// Small facts about UTF-8 text shared by the readers of formulas, cell
// texts and pictures.
#pragma once

#include <cstddef>
#include <string_view>

namespace word::fields {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of the UTF-8 sequence that starts with `lead`.
inline std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A digit-group symbol that is a blank: any of the blanks typed for it then
// stands for it.
inline bool isBlankGroup(std::string_view symbol) { return symbol == " " || symbol == "\u00A0" || symbol == "\u202F"; }

// Length of the blank that may stand for a blank group symbol at `at`, or 0.
inline std::size_t groupBlankAt(std::string_view text, std::size_t at) {
  for (std::string_view blank : {" ", "\u00A0", "\u202F"}) {
    if (text.substr(at, blank.size()) == blank) return blank.size();
  }
  return 0;
}

}  // namespace word::fields

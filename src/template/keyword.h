// Keywords of a template as the scanner reads them.
//
// A keyword is the text between a pair of "$$" marks in any story of a
// document (main text, notes, text boxes, headers and footers). Every test here is exact and case-sensitive, and looks
// only at the positions the written forms give:
//
//   multival(N1,N2,"S")                     multi-value keyword
//   table condition="L=R" [orderby="O"]     table opener
//   fin                                     table closer (inside a block)
//   N#format="P"                            formatted field (inside a block)
//   N                                       field keyword
//
// Functions that take pieces of a split fail with number 9 (subscript out of
// range) when the text lacks the piece, as the scanner's callers expect.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace templating {

// Word wildcard pattern of one keyword occurrence: "$$", at least one
// character, and the nearest following "$$".
inline constexpr const char* keywordPattern = "($$)?*($$)";
inline constexpr const char* tableCloser = "fin";

// The matched text with every "$$" removed.
std::string keywordText(std::string_view matched);

// The scanner's validity rule: "multival..." or `table condition="...` or
// "fin", or else a field part (text before the first "#") whose last
// ":"-segment passes the capitalisation test: its first character is not a
// lower-case letter and its second and third characters are not upper-case
// letters. Case follows ICU's mapping for the default locale (LANG, LC_ALL).
// An empty field part is invalid. Never fails.
bool isValidKeyword(std::string_view text);

// True when the text, split at single blanks, has word 0 "table", word 1
// "condition=..." and both references of word 1 (pieces 1 and 2 at "=", double
// quotes removed) valid. Fails (9) when word 0 is "table" and word 1 is
// missing, or when word 1 is "condition=..." with fewer than two "=".
bool isTableOpener(std::string_view text);
// "L=R" of a table opener, double quotes removed. Fails (9) without L and R.
std::string tableCondition(std::string_view opener);
// "O" of the opener's word 2 (piece 1 at "=", double quotes removed), nothing
// without a word 2. Fails (9) when word 2 holds no "=".
std::optional<std::string> tableOrderBy(std::string_view opener);

bool isMultiValue(std::string_view text);  // begins with "multival"
// The text before the first double quote, every "multival(" removed, split at
// commas; empty pieces dropped, blanks kept.
std::vector<std::string> multiValueNames(std::string_view text);

// At least two "#": the "#format=" and a "#" of the picture.
bool isFormattedField(std::string_view text);
struct FormattedField {
  std::string name;     // the part before `#format="`
  std::string picture;  // the picture, unchanged, without the closing quote
};
// Fails (9) when the text holds no `#format="`.
FormattedField splitFormattedField(std::string_view text);
// The field a keyword outside table blocks asks for: N of a formatted field
// N#format="P" (whose value is shown through P), else the whole text.
std::string fieldOutsideBlocks(std::string_view text);

}  // namespace templating

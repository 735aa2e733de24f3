// The validity rule, apart from the rest of the syntax because it is the one
// place that needs Unicode case mapping.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "template/keyword.h"

namespace templating {

namespace {

bool isUpperForm(const icu::UnicodeString& text) {
  icu::UnicodeString mapped(text);
  return mapped.toUpper(icu::Locale::getDefault()) == text;
}

bool isLowerForm(const icu::UnicodeString& text) {
  icu::UnicodeString mapped(text);
  return mapped.toLower(icu::Locale::getDefault()) == text;
}

// Characters are code points: the segment's first one must not change when
// upper-cased, its second and third (as far as they exist) when lower-cased.
bool segmentPasses(std::string_view segment) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(segment.data(), static_cast<std::int32_t>(segment.size())));
  const std::int32_t second = text.moveIndex32(0, 1);
  const std::int32_t fourth = text.moveIndex32(second, 2);
  return isUpperForm(text.tempSubStringBetween(0, second)) && isLowerForm(text.tempSubStringBetween(second, fourth));
}

}  // namespace

bool isValidKeyword(std::string_view text) {
  if (text.starts_with("multival") || text.starts_with("table condition=\"") || text == tableCloser) return true;
  const std::string_view fieldPart = text.substr(0, text.find('#'));
  if (fieldPart.empty()) return false;
  // Only the last segment's verdict counts.
  return segmentPasses(fieldPart.substr(fieldPart.rfind(':') + 1));
}

}  // namespace templating

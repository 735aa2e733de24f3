// The keyword rule and the table tests on arbitrary keyword texts.
#include "template/keyword.h"
#include "fuzz_support.h"
#include "platform/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzing::bytesOf(data, size);
  try {
    (void)templating::keywordText(text);
    (void)templating::isValidKeyword(text);
    if (templating::isTableOpener(text)) {
      (void)templating::tableCondition(text);
      (void)templating::tableOrderBy(text);
    }
    if (templating::isMultiValue(text)) (void)templating::multiValueNames(text);
    if (templating::isFormattedField(text)) (void)templating::splitFormattedField(text);
  } catch (const platform::Failure&) {
    // A missing piece of a split, as the scanner's callers expect.
  }
  return 0;
}

// The wildcard compiler and matcher: the input's first line is the pattern,
// the rest the text searched, match after match.
#include "word/wildcard.h"
#include "fuzz_support.h"
#include "platform/failure.h"
#include "word/detail/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzzing::bytesOf(data, size);
  const std::size_t newline = input.find('\n');
  const std::u32string pattern = word::detail::toUtf32(input.substr(0, newline));
  const std::u32string text = newline == std::string::npos ? U"" : word::detail::toUtf32(input.substr(newline + 1));
  try {
    const word::WildcardPattern compiled = word::WildcardPattern::wildcard(pattern);
    std::size_t from = 0;
    for (int i = 0; i < 32 && from <= text.size(); ++i) {
      const auto match = compiled.find(text, from);
      if (!match) break;
      if (match->first > match->second || match->second > text.size() || match->first < from) __builtin_trap();
      from = match->second > match->first ? match->second : match->first + 1;
    }
    (void)word::WildcardPattern::literal(pattern).find(text);
  } catch (const platform::Failure&) {
    // A malformed pattern.
  }
  return 0;
}

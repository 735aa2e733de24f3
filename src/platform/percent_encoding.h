// Percent-encoding of URL parts ("%XX"), the one encoder and decoder of the
// system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `value` with every byte other than letters, digits, "-", ".", "_", "~"
// and the bytes of `alsoKept` written as "%XX" (upper-case hex), so that
// the result stands anywhere in a URL part without changing its meaning.
std::string percentEncoded(std::string_view value, std::string_view alsoKept = {});

// `value` with each "%XX" decoded, and "+" read as a blank when
// `plusIsBlank` (a query's form encoding); none when a "%" is not followed
// by two hex digits.
std::optional<std::string> percentDecoded(std::string_view value, bool plusIsBlank);

}  // namespace platform

/*
 * Delegates query escaping to the platform layer's percent encoder.
 */
#include "template/url.h"

#include "platform/percent_encoding.h"

namespace templating {

std::string encodeQueryValue(std::string_view value) { return platform::percentEncoded(value); }

}  // namespace templating

// The value server's URLs: the controls' default base, and query values.
#pragma once

#include <string>
#include <string_view>

namespace templating {

// The default `host` of both controls: the development server.
inline constexpr const char* defaultHost = "http://localhost:8080/Corvane-dev";

// `value` made safe to stand after "=" in a URL query: letters, digits, "-",
// ".", "_" and "~" stay; every other byte of its UTF-8 text becomes "%XX"
// (upper-case hex). So an identifier holding "&", "#", "?", a blank or a
// non-ASCII letter cannot change the request; an identifier of unreserved
// characters only comes out unchanged.
std::string encodeQueryValue(std::string_view value);

}  // namespace templating

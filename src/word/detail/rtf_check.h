// A first look into an RTF file before it is handed to the converter, which
// makes a document of any bytes after "{\rtf": the file must be one group,
// its braces balanced (escaped braces and \bin data passed over), closed by
// its last brace, with nothing but blanks after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace word::detail {

// Why `bytes` (which begin with "{\rtf") are not a whole RTF file, or nothing.
std::optional<std::string> rtfDamage(std::string_view bytes);

}  // namespace word::detail

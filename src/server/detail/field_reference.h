// A field reference "T:C" of a template: table T, column C.
#pragma once

#include <optional>
#include <string>

namespace valueserver {

struct FieldReference {
  std::string table;
  std::string column;
};

// The reference in `text`: what stands before its first "#" (a format part
// is not the server's concern), cut at the first ":". Nothing when either
// side is empty or there is no ":".
std::optional<FieldReference> parseReference(const std::string& text);

}  // namespace valueserver

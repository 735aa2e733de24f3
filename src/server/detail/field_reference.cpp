/*
 * Cuts a reference into table and column, so "Client:Name#x:y" gives Client and Name.
 */
#include "server/detail/field_reference.h"

namespace valueserver {

std::optional<FieldReference> parseReference(const std::string& text) {
  // Without a "#", find returns npos and substr keeps the whole text.
  std::string reference = text.substr(0, text.find('#'));
  std::size_t colon = reference.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == reference.size()) return std::nullopt;
  return FieldReference{reference.substr(0, colon), reference.substr(colon + 1)};
}

}  // namespace valueserver

/*
 * Judges a name by its characters alone, without looking at the disk; an empty name passes, so a
 * caller that needs one checks that itself.
 */
#include "generator/detail/outside_names.h"

#include <algorithm>

namespace generator {

namespace {

bool isControl(char c) {
  // As a signed char, a byte from 0x80 up, as in accented UTF-8 letters, would be negative and
  // pass for a control.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool isAcceptableName(std::string_view name) {
  return name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos &&
         !name.starts_with('-') && std::none_of(name.begin(), name.end(), isControl);
}

}  // namespace generator

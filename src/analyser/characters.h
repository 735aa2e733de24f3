// Character positions in UTF-8 text, where the analyser's rules count
// characters ("the first 3 characters", "from the 10th character").
#pragma once

#include <cstddef>
#include <string_view>

namespace analyser {

// The byte offset at which character `count` (0-based) begins: the size of
// the text's first `count` characters, or the text's size when it is
// shorter. A continuation byte never starts a character.
inline std::size_t characterOffset(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

}  // namespace analyser

// A first look into a legacy binary Word file (an OLE compound file) before
// it is handed to the converter: whether it is whole enough to be one, holds
// a Word document at all, and is not protected by a password, so that each
// of these gets a failure of its own instead of a converter's guess.
//
// Reads the header, the sector allocation table, the directory and the head
// of the WordDocument stream; every offset is checked against the bytes.
#pragma once

#include <string>
#include <string_view>

namespace word::detail {

enum class LegacyState {
  readable,   // a Word document the converter may try
  damaged,    // not a sound compound file
  notWord,    // a compound file without a Word document (a spreadsheet, say)
  encrypted,  // protected by a password
};

struct LegacyCheck {
  LegacyState state;
  std::string detail;  // what was found, for the failure text
};

// `bytes` must begin with the compound file signature.
LegacyCheck checkLegacyWord(std::string_view bytes);

}  // namespace word::detail

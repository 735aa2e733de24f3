// What an outside program printed, made fit for a failure's description.
#pragma once

#include <string>

namespace word::detail {

// `output` without surrounding blanks, its lines joined by " / "; when it is
// longer than `limit` bytes only its end is kept (where programs say what
// went wrong), after "...". Never cuts a UTF-8 character.
std::string shortenedOutput(const std::string& output, std::size_t limit = 400);

}  // namespace word::detail

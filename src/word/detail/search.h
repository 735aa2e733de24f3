// Searching the stories paragraph by paragraph, in their sequence: a match
// never spans a paragraph mark, a cell boundary or the end of a story.
#pragma once

#include <optional>
#include <string_view>

#include "word/detail/document_state.h"
#include "word/wildcard.h"

namespace word::detail {

// The first match at or after `from`; with `wrap`, then from the beginning of
// the main text up to `from`.
std::optional<Range> findForward(const DocumentState& state, const WildcardPattern& pattern, Position from, bool wrap);
// The last match ending at or before `from`; with `wrap`, then from the end
// of the main text back to `from`.
std::optional<Range> findBackward(const DocumentState& state, const WildcardPattern& pattern, Position from, bool wrap);
// Replaces every match of every story; returns how many were replaced.
int replaceAll(DocumentState& state, const WildcardPattern& pattern, std::u32string_view replacement);

}  // namespace word::detail

// Text puts inside one paragraph's XML, driven by its cached pieces.
#pragma once

#include <string_view>
#include <vector>

#include "word/detail/model.h"

namespace word::detail {

struct Replacement {
  std::vector<pugi::xml_node> added;  // w:p created after the paragraph, in order
  std::size_t endOffset = 0;          // where the new text ends, in the last paragraph
};

// Replaces characters [begin, end) of `p` (its cache up to date) by `text`.
// The new text takes the formatting of the run that held the first replaced
// character (of the preceding one for a pure insertion, of the paragraph mark
// in an empty paragraph). Markup between the replaced characters that carries
// no text is dropped, except bookmark, comment and permission anchors, which
// move to the insertion point. A CR LF, lone CR or lone LF starts a new
// paragraph with the same paragraph and run formatting; char 11 becomes a
// line break, a tab a tab; other control characters are dropped.
// Afterwards p's cache is up to date; the added paragraphs are not indexed.
Replacement replaceText(Paragraph& p, std::size_t begin, std::size_t end, std::u32string_view text);

// Removes all of `p`'s content but its anchors (see replaceText); the mark
// takes the formatting of the first visible character, so that text put into
// the emptied paragraph looks as the old text did.
void clearParagraph(Paragraph& p);

// Appends `from`'s content (all but its w:pPr) to `to`, then removes `from`.
// A section break on `from`'s mark moves to `to`'s.
void mergeParagraphs(pugi::xml_node to, pugi::xml_node from);

// Whether `text` is written as it is, in one w:t: no control characters
// (no paragraph or line breaks, no tabs) and no characters without XML form.
bool isPlain(std::u32string_view text);

// Whether `paragraph` holds nothing but its w:pPr: nothing to clear, and
// plain text put into it is written and indexed directly.
bool holdsOnlyProperties(pugi::xml_node paragraph);

// w:pPr or w:rPr ... : properties, not content.
bool isProperties(pugi::xml_node node);
// Removes the identifiers Word requires to be unique from a copied element.
void forgetIdentity(pugi::xml_node copy);
// Inserts a copy of `properties` as the w:rPr of `pPr`'s mark, replacing its own.
void setMarkProperties(pugi::xml_node pPr, pugi::xml_node properties);

}  // namespace word::detail

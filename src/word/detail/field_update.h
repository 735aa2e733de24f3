// Fields.Update over a whole document: the main text (text boxes included),
// headers, footers, footnotes and endnotes, from the inside out.
#pragma once

#include "word/detail/document_state.h"
#include "word/fields/field_computer.h"

namespace word::detail {

// What the document's fields read: the application's user settings and
// conventions, the package's properties and variables, the main text's
// bookmarks (read when a field asks).
fields::DocumentFacts documentFacts(const DocumentState& state);

// Whether the field begun in `begin` (a w:r, or a w:fldSimple) also ends in
// `paragraph`, the one holding its result: only then can its result be
// rewritten without touching other paragraphs.
bool endsWithin(pugi::xml_node begin, pugi::xml_node paragraph);

// Updates every field of the document that the engine computes; the others
// keep their results. Never throws for a field.
void updateAllFields(DocumentState& state);

}  // namespace word::detail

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

// Updates every field of the document that the engine computes; the others
// keep their results. Never throws for a field.
void updateAllFields(DocumentState& state);

}  // namespace word::detail

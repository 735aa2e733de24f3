// Fields.Update over a whole document: the main text (text boxes included),
// headers, footers, footnotes and endnotes, from the inside out.
#pragma once

#include <unordered_set>
#include <vector>

#include "word/detail/document_state.h"
#include "word/fields/field_computer.h"

namespace word::detail {

// What the document's fields read: the application's user settings and
// conventions, the package's properties and variables, the main text's
// bookmarks (read when a field asks).
fields::DocumentFacts documentFacts(const DocumentState& state);

// Whether the field begun in `begin` (a w:r, or a w:fldSimple) also ends in
// `paragraph`, the one holding its result: only then can its result be
// rewritten without touching other paragraphs. Asked for the fields of a
// paragraph in turn, it matches that paragraph's field marks once; the
// answers hold while what changes is the markup of fields already asked for.
class FieldEnds {
 public:
  bool endsWithin(pugi::xml_node begin, pugi::xml_node paragraph);

 private:
  pugi::xml_node paragraph_;
  std::unordered_set<pugi::xml_node_struct*> ending_;  // the begin runs of the fields ending in it
};

// Paragraphs of the main text whose markup changed, reindexed once each when
// `flush` is called (before the text index is read again), so that many
// changes to one paragraph cost one reindex.
class PendingReindex {
 public:
  explicit PendingReindex(DocumentState& state) : state_(state) {}
  ~PendingReindex() { flush(); }
  PendingReindex(const PendingReindex&) = delete;
  PendingReindex& operator=(const PendingReindex&) = delete;

  void add(Paragraph* p);
  void flush();

 private:
  DocumentState& state_;
  std::vector<Paragraph*> pending_;
};

// Updates every field of the document that the engine computes; the others
// keep their results. Never throws for a field.
void updateAllFields(DocumentState& state);

}  // namespace word::detail

// A document's selection: a range of one of its stories, or an insertion
// point. Searches go on from it through the stories that follow.
#pragma once

#include <memory>
#include <string>

#include "word/find.h"
#include "word/table.h"

namespace word {

namespace detail {
class DocumentState;
}

class Selection {
 public:
  explicit Selection(std::shared_ptr<detail::DocumentState> state);
  ~Selection();

  word::Find& Find() { return find_; }

  // The selected characters as Word shows them (see Document::Content).
  std::string Text() const;
  // Replaces the selected characters. CR LF, a lone CR or LF starts a new
  // paragraph; char 11 is a line break; a tab a tab. The new text takes the
  // formatting of the first replaced character. Afterwards the selection
  // covers the inserted text.
  void Text(const std::string& text);

  // wdWithInTable: 1 when the start lies in a table cell, else 0.
  // wdStartOfRangeRowNumber, wdEndOfRangeRowNumber, wdMaximumNumberOfRows,
  // wdStartOfRangeColumnNumber: 1-based, in the innermost table; -1 outside.
  long Information(int type) const;

  // The story the selection's start lies in, by its place in the sequence
  // searches read (see detail/document_state.h): 0 for the main text.
  int Story() const;
  // The innermost table holding the selection's start.
  word::Tables Tables() const;
  word::Table Tables(int index) const { return Tables()(index); }
  // The rows the selection touches.
  word::Rows Rows() const;
  word::Row Rows(int index) const { return Rows()(index); }

  // Moves right by `count` units (wdCell: each step selects the next cell's
  // content; past the last cell of the table a row is appended). Returns the
  // number of units moved.
  int MoveRight(int unit, int count = 1);
  // Grows the selection to the enclosing unit (wdTable).
  void Expand(int unit);

 private:
  friend class Document;
  friend class word::Find;
  std::shared_ptr<detail::DocumentState> state_;
  word::Find find_{*this};
};

}  // namespace word

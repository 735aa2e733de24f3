// The shape shared by the rows a table fill inserts, so that such a row
// costs what its text costs: a row kept light has no XML of its own (only an
// empty w:tr that marks its place in the tree) and its cells hold one
// paragraph of plain text each, kept in the paragraphs' caches. The row's
// markup is written from the pattern when the part is saved, and built into
// the tree (materialised) before any edit that needs more than plain text.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "word/detail/model.h"

namespace word::detail {

class RowPattern {
 public:
  // Whether rows shaped as `tr` (an empty row as buildRow makes it) may be
  // kept light: it has cells, none continues a vertical merge, and no
  // paragraph mark carries a revision, so that a row built from a light row
  // of this shape has the very same shape again.
  static bool fits(pugi::xml_node tr);

  // `tr` must fit, stays unchanged and outlives the pattern.
  explicit RowPattern(pugi::xml_node tr);

  std::size_t cellCount() const { return cells_.size(); }
  // Whether the empty row `tr` has this very shape.
  bool sameShape(pugi::xml_node tr) const;
  // Writes `row` (light, of this shape) as the XML it stands for: exactly
  // what the tree would hold after materialise(), as pugixml writes it raw.
  void write(pugi::xml_writer& out, const RowNode& row, std::string& scratch) const;
  // Gives the empty w:tr `tr` this shape: properties and empty cells.
  void copyInto(pugi::xml_node tr) const;

 private:
  struct CellMarkup {
    std::string empty;  // the cell without text
    std::string head;   // up to the text of its one run
    std::string tail;   // after the text
  };

  pugi::xml_node row_;
  std::string open_;   // the row's start tag and properties
  std::string close_;  // its end tag
  std::vector<CellMarkup> cells_;
};

// The start and end tags of `element` as pugixml writes them raw.
std::pair<std::string, std::string> elementTags(pugi::xml_node element);

}  // namespace word::detail

// The fields of a document.
#pragma once

#include <memory>

namespace word {

namespace detail {
class DocumentState;
}

class Fields {
 public:
  explicit Fields(std::shared_ptr<detail::DocumentState> state) : state_(std::move(state)) {}
  // Recalculates every field Word computes without page layout, in the main
  // text (table cells and text boxes included), headers, footers, footnotes
  // and endnotes, nested fields before the field around them: dates and
  // times (at the application's UserSettings moment), document properties
  // and variables, USERNAME, FILENAME, QUOTE, IF, REF, SEQ and formulas,
  // through their \@, \# and \* switches. Fields needing page layout or an
  // index, merge fields, links, included pictures, locked fields and fields
  // the engine does not know keep their stored results; a formula that
  // cannot be evaluated shows Word's error text. Never throws for a field.
  void Update();
  // The outermost fields of the main text.
  int Count() const;

 private:
  std::shared_ptr<detail::DocumentState> state_;
};

}  // namespace word

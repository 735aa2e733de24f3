// The fields of a document.
#pragma once

#include <functional>
#include <memory>

namespace word {

namespace detail {
class DocumentState;
struct Paragraph;
}  // namespace detail
namespace fields {
struct FieldRef;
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
  // the engine does not know keep their stored results. A formula in
  // LibreOffice's table syntax ("=ooow:sum <B2:B4>", see
  // fields/libreoffice_formula.h) is computed as LibreOffice does, in its
  // stored result's number format; one that neither syntax reads keeps its
  // stored result; one that reads but cannot be computed shows Word's error
  // text. Never throws for a field.
  void Update();
  // Replaces every calculated field that Update handles by the result it
  // shows, with the result's formatting (Word's "unlink" for these fields),
  // so that every reader shows that result instead of recalculating the
  // formula by its own rules. Other fields stay.
  void UnlinkFormulas();
  // The outermost fields of the main text.
  int Count() const;

 private:
  // Each calculated field whose result lies in one paragraph of the main
  // text, with that paragraph's entry; `visit` may rewrite the paragraph.
  void forEachFormula(const std::function<void(const fields::FieldRef&, detail::Paragraph&)>& visit);

  std::shared_ptr<detail::DocumentState> state_;
};

}  // namespace word

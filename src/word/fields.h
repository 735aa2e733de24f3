// The fields of a document's main text.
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
  // Recalculates every calculated ("=") field of the main text, table cells
  // included, and writes each result into the field's result. Fields the
  // engine cannot compute keep their stored result; a formula that cannot be
  // evaluated shows an error text as its result. Never throws for a formula.
  void Update();
  // Replaces every calculated field that Update handles by the result it
  // shows, with the result's formatting (Word's "unlink" for these fields),
  // so that every reader shows that result instead of recalculating the
  // formula by its own rules. Other fields stay.
  void UnlinkFormulas();
  int Count() const;

 private:
  // Each calculated field whose result lies in one paragraph of the main
  // text, with that paragraph's entry; `visit` may rewrite the paragraph.
  void forEachFormula(const std::function<void(const fields::FieldRef&, detail::Paragraph&)>& visit);

  std::shared_ptr<detail::DocumentState> state_;
};

}  // namespace word

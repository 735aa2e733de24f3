#include "word/detail/document_state.h"
#include "word/detail/field_context.h"
#include "word/fields/field_code.h"
#include "word/table.h"

namespace word {

void Cell::Formula(const std::string& formula, const std::string& numFormat) {
  state_->checkAlive(node_->row->table);
  const std::string code = numFormat.empty() ? formula : formula + " \\# \"" + numFormat + "\"";
  state_->materialise(node_->row);  // the field is markup
  detail::Paragraph* p = state_->clearCell(node_);
  // The emptied paragraph's mark carries the look of the text it held.
  pugi::xml_document scratch;
  pugi::xml_node properties;
  if (pugi::xml_node mark = p->node.child("w:pPr").child("w:rPr")) {
    properties = scratch.append_copy(mark);
    for (const char* revision : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"}) {
      while (pugi::xml_node n = properties.child(revision)) properties.remove_child(n);
    }
  }
  fields::writeField(p->node, code, detail::calculate(*state_, *p, code), properties);
  state_->reindex(p);
}

}  // namespace word

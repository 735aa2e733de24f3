#include "word/fields.h"

#include <unordered_map>

#include "word/detail/document_state.h"
#include "word/detail/field_context.h"
#include "word/fields/field_code.h"

namespace word {

namespace {

void collectFieldChars(pugi::xml_node parent, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (detail::named(child, "w:fldChar")) {
      out.push_back(child);
    } else if (!detail::named(child, "w:del") && !detail::named(child, "w:moveFrom")) {
      collectFieldChars(child, out);
    }
  }
}

// Whether the field begun in `begin` (a w:r) also ends in `paragraph`: only
// then can its result be rewritten without touching other paragraphs.
bool endsWithin(pugi::xml_node begin, pugi::xml_node paragraph) {
  if (detail::named(begin, "w:fldSimple")) return true;
  std::vector<pugi::xml_node> marks;
  collectFieldChars(paragraph, marks);
  int depth = -1;
  for (pugi::xml_node mark : marks) {
    const std::string type = mark.attribute("w:fldCharType").value();
    if (depth < 0) {
      if (mark.parent() == begin && type == "begin") depth = 0;
      if (depth < 0) continue;
    }
    if (type == "begin") ++depth;
    if (type == "end" && --depth == 0) return true;
  }
  return false;
}

}  // namespace

void Fields::forEachFormula(const std::function<void(const fields::FieldRef&, detail::Paragraph&)>& visit) {
  state_->checkOpen();
  // Only a paragraph of the text whose markup may hold a field has one to update.
  std::unordered_map<pugi::xml_node_struct*, detail::Paragraph*> paragraphs;
  for (detail::Paragraph* p = state_->firstParagraph(); p; p = p->next) {
    if (p->mayHoldField) paragraphs.emplace(p->node.internal_object(), p);
  }
  const std::vector<fields::FieldRef> found =
      paragraphs.empty() ? std::vector<fields::FieldRef>() : fields::findFields(state_->body());
  for (const fields::FieldRef& field : found) {
    if (!fields::isCalculated(field.code)) continue;
    auto holder = paragraphs.find(field.paragraph.internal_object());
    if (holder == paragraphs.end() || !endsWithin(field.begin, field.paragraph)) continue;
    visit(field, *holder->second);
    state_->markChanged();
    state_->reindex(holder->second);
  }
  state_->keepSelectionInText();
}

void Fields::Update() {
  forEachFormula([this](const fields::FieldRef& field, detail::Paragraph& p) {
    fields::setResult(field, detail::calculate(*state_, p, field.code));
  });
}

void Fields::UnlinkFormulas() {
  forEachFormula([](const fields::FieldRef& field, detail::Paragraph&) { fields::unlink(field); });
}

int Fields::Count() const {
  state_->checkOpen();
  return static_cast<int>(fields::findFields(state_->body()).size());
}

}  // namespace word

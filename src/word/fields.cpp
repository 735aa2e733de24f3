#include "word/fields.h"

#include <unordered_map>

#include "word/detail/document_state.h"
#include "word/detail/field_update.h"
#include "word/fields/field_code.h"

namespace word {

void Fields::forEachFormula(const std::function<void(const fields::FieldRef&, detail::Paragraph&)>& visit) {
  state_->checkOpen();
  // Only a paragraph of the text whose markup may hold a field has one to update.
  std::unordered_map<pugi::xml_node_struct*, detail::Paragraph*> paragraphs;
  for (detail::Paragraph* p = state_->firstParagraph(); p; p = p->next) {
    if (p->mayHoldField) paragraphs.emplace(p->node.internal_object(), p);
  }
  std::vector<fields::FieldRef> found;
  if (!paragraphs.empty()) {
    found = fields::findFields(state_->body());
    for (const auto& [name, root] : state_->otherStoryParts()) {
      std::vector<fields::FieldRef> more = fields::findFields(root);
      found.insert(found.end(), more.begin(), more.end());
    }
  }
  detail::FieldEnds ends;
  {
    detail::PendingReindex changed(*state_);
    for (const fields::FieldRef& field : found) {
      if (!fields::isCalculated(field.code)) continue;
      auto holder = paragraphs.find(field.paragraph.internal_object());
      if (holder == paragraphs.end() || !ends.endsWithin(field.begin, field.paragraph)) continue;
      visit(field, *holder->second);
      state_->markChanged(holder->second);
      changed.add(holder->second);
    }
  }
  state_->keepSelectionInText();
}

void Fields::Update() {
  state_->checkOpen();
  detail::updateAllFields(*state_);
}

void Fields::UnlinkFormulas() {
  forEachFormula([](const fields::FieldRef& field, detail::Paragraph&) { fields::unlink(field); });
}

int Fields::Count() const {
  state_->checkOpen();
  return static_cast<int>(fields::findFields(state_->body()).size());
}

}  // namespace word

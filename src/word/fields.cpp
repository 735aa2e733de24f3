#include "word/fields.h"

#include "word/detail/document_state.h"
#include "word/detail/field_update.h"
#include "word/fields/field_code.h"

namespace word {

void Fields::Update() {
  state_->checkOpen();
  detail::updateAllFields(*state_);
}

int Fields::Count() const {
  state_->checkOpen();
  return static_cast<int>(fields::findFields(state_->body()).size());
}

}  // namespace word

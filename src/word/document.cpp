#include "word/document.h"

#include <filesystem>

#include "word/application.h"
#include "word/detail/document_state.h"
#include "word/detail/errors.h"
#include "word/fields.h"
#include "word/print_backend.h"
#include "word/selection.h"

namespace word {

Document::Document(Application& app, std::shared_ptr<detail::DocumentState> state)
    : app_(app),
      state_(std::move(state)),
      selection_(std::make_unique<word::Selection>(state_)),
      fields_(std::make_unique<word::Fields>(state_)) {
  state_->select({{state_->firstParagraph(), 0}, {state_->firstParagraph(), 0}});
}

Document::~Document() = default;

void Document::Activate() {
  state_->checkOpen();
  app_.activate(this);
}

void Document::Select() {
  state_->checkOpen();
  state_->selectWholeStory();
}

void Document::Close(int saveChanges) {
  state_->checkOpen();
  if (saveChanges != 0) throw detail::errors::badParameter("SaveChanges must be 0 (wdDoNotSaveChanges)");
  state_->close();
  // Keeps this document alive until the call returns.
  const std::shared_ptr<Document> self = app_.documents_.remove(this);
}

void Document::SaveAs(const std::string& path) {
  state_->checkOpen();
  state_->saveAs(path);
  state_->setPath(path);
}

void Document::PrintOut() {
  state_->checkOpen();
  const std::shared_ptr<PrintBackend>& backend = app_.printBackend();
  if (!backend) throw detail::errors::commandFailed("no printer is available: the application has no print backend");
  backend->submit(state_->packageBytes(), std::filesystem::path(state_->path()).filename().string());
}

Fields& Document::Fields() { return *fields_; }

const std::string& Document::FullName() const { return state_->path(); }

std::string Document::Content() const {
  state_->checkOpen();
  return state_->content();
}

Selection& Document::Selection() { return *selection_; }

}  // namespace word

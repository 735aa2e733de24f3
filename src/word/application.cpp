#include "word/application.h"

#include <algorithm>

#include "word/converter.h"
#include "word/detail/document_state.h"
#include "word/detail/errors.h"
#include "word/detail/legacy_open.h"
#include "word/document.h"
#include "word/print_backend.h"
#include "word/selection.h"

namespace word {

std::shared_ptr<Document> Documents::Open(const std::string& path) {
  auto state = detail::openAnyFormat(&app_, path);
  std::shared_ptr<Document> document(new Document(app_, std::move(state)));
  open_.push_back(document);
  app_.activate(document.get());
  return document;
}

Document& Documents::operator()(int index) {
  if (index < 1 || index > Count()) throw detail::errors::memberMissing();
  return *open_[static_cast<std::size_t>(index - 1)];
}

int Documents::Count() const { return static_cast<int>(open_.size()); }

std::shared_ptr<Document> Documents::remove(Document* document) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& d) { return d.get() == document; });
  if (it == open_.end()) return nullptr;
  std::shared_ptr<Document> removed = *it;
  open_.erase(it);
  if (app_.active_ == document) app_.activate(open_.empty() ? nullptr : open_.back().get());
  return removed;
}

Application::Application() = default;

Application::~Application() {
  for (const auto& document : documents_.open_) {
    document->state_->close();
    document->state_->detachApplication();
  }
}

Selection& Application::Selection() {
  if (!active_) throw detail::errors::noDocumentOpen();
  return active_->Selection();
}

Converter& Application::converter() const { return converter_ ? *converter_ : sharedConverter(); }

int Application::BackgroundPrintingStatus() const { return printBackend_ ? printBackend_->pendingJobs() : 0; }

void Application::Quit(int saveChanges) {
  if (saveChanges != 0) throw detail::errors::badParameter("SaveChanges must be 0 (wdDoNotSaveChanges)");
  while (!documents_.open_.empty()) documents_.open_.back()->Close(0);
  openedPackages_.clear();
}

}  // namespace word

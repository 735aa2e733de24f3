// The document engine's application: the collection of open documents, the
// active document's selection, printing.
//
// Members are named as Word's automation members; failures are
// platform::Failure with Word-like numbers and descriptions.
//
// Ownership: the controls share an Application through shared_ptr. It owns its open
// documents (Documents hands out shared_ptrs to them); a document kept past
// its application's end is closed, and any use of it then fails. The print
// backend and the converter are shared with whoever set them.
//
// Threads: an Application and everything reached through it (documents,
// selections, tables, fields) are used from one thread at a time, the one
// that drives it; nothing calls back on another thread. Saving deflates the
// main part on worker threads of its own, which end before SaveAs returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "word/detail/conventions.h"
#include "word/detail/opened_packages.h"
#include "word/number_conventions.h"
#include "word/user_settings.h"

namespace word {

class Application;
class Converter;
class Document;
class PrintBackend;
class Selection;

class Documents {
 public:
  // Opens the document at `path`, never changing the file. Its content tells
  // its format, never its name: a .docx package is read as it is; a legacy
  // binary Word file (.doc, .dot), RTF or an OpenDocument text (.odt, .ott)
  // is converted to .docx by the
  // application's converter in a private temporary file first (see
  // detail/legacy_open.h for the failures). The new document becomes the
  // active one, its selection an insertion point at the start of the main text.
  std::shared_ptr<Document> Open(const std::string& path);
  Document& operator()(int index);  // 1-based, in opening order
  Document& Item(int index) { return (*this)(index); }
  int Count() const;

 private:
  friend class Application;
  friend class Document;
  explicit Documents(Application& app) : app_(app) {}
  // Takes the document out of the collection; the caller keeps it alive.
  std::shared_ptr<Document> remove(Document* document);

  Application& app_;
  std::vector<std::shared_ptr<Document>> open_;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  bool Visible() const { return visible_; }
  void Visible(bool visible) { visible_ = visible; }

  word::Documents& Documents() { return documents_; }
  // The active document's selection; fails when no document is open.
  word::Selection& Selection();
  // Background print jobs not finished (0 without a print backend).
  int BackgroundPrintingStatus() const;
  // Closes every document without saving (saveChanges must be 0) and
  // forgets the packages it opened.
  void Quit(int saveChanges = 0);

  void setPrintBackend(std::shared_ptr<PrintBackend> backend) { printBackend_ = std::move(backend); }
  const std::shared_ptr<PrintBackend>& printBackend() const { return printBackend_; }
  // Converts the files Documents.Open does not read as they are; the process's shared converter
  // unless another is set.
  void setConverter(std::shared_ptr<Converter> converter) { converter_ = std::move(converter); }
  Converter& converter() const;
  void setNumberConventions(const NumberConventions& conventions) { conventions_.numbers = conventions; }
  const NumberConventions& numberConventions() const { return conventions_.numbers; }
  // Read by Fields.Update; UserSettings::fromSystem() until set.
  void setUserSettings(UserSettings settings) { conventions_.user = std::move(settings); }
  const UserSettings& userSettings() const { return conventions_.user; }
  // Both, as the documents it opens read them while it lives.
  const detail::Conventions& conventions() const { return conventions_; }
  // The packages Documents.Open read or converted while the application
  // lives, reused by its later opens of the same unchanged files.
  detail::OpenedPackages& openedPackages() { return openedPackages_; }

 private:
  friend class Document;
  friend class word::Documents;
  void activate(Document* document) { active_ = document; }

  bool visible_ = true;
  word::Documents documents_{*this};
  Document* active_ = nullptr;
  std::shared_ptr<PrintBackend> printBackend_;
  std::shared_ptr<Converter> converter_;
  detail::Conventions conventions_;
  detail::OpenedPackages openedPackages_;
};

}  // namespace word

// One open Word document: its package, its main text, its selection.
//
// Made by Documents::Open and owned by the application's collection, which
// hands out shared_ptrs; the Selection and Fields it returns are its own and
// live as long as it. Used on its application's thread (see application.h).
#pragma once

#include <memory>
#include <string>

namespace word {

class Application;
class Fields;
class Selection;
namespace detail {
class DocumentState;  // the package, the XML tree and the main text's index
}

class Document {
 public:
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Makes this the application's active document.
  void Activate();
  // Selects the whole main text; the next search then starts at its beginning.
  void Select();
  // Closes the document; saveChanges must be 0 (discard changes). Any later
  // use of the document or of its handles fails.
  void Close(int saveChanges = 0);
  // Writes the document as a .docx package at `path`, atomically: parts the
  // engine did not change are copied byte for byte. The document then bears
  // that name (FullName, the title of its print jobs).
  void SaveAs(const std::string& path);
  // Hands the document as it stands to the application's print backend,
  // named by its file name; fails when the application has none.
  void PrintOut();
  word::Fields& Fields();

  // The path the document was opened from, or last saved as.
  const std::string& FullName() const;
  // The main text as Word shows it: "\r" ends each paragraph, a cell's text
  // ends with "\r\a" and so does each table row (its end-of-row mark), a tab
  // is "\t", a manual line break char 11.
  std::string Content() const;
  word::Selection& Selection();

 private:
  friend class Application;
  friend class Documents;
  Document(Application& app, std::shared_ptr<detail::DocumentState> state);

  Application& app_;
  std::shared_ptr<detail::DocumentState> state_;
  std::unique_ptr<word::Selection> selection_;
  std::unique_ptr<word::Fields> fields_;
};

}  // namespace word

// An open document: its package, its XML trees, the index of its stories
// and its selection. Every public object of the engine reaches the document
// through this state, shared with the handles it gave out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/detail/conventions.h"
#include "word/detail/model.h"
#include "word/detail/package.h"
#include "word/detail/pool.h"
#include "word/detail/row_pattern.h"

namespace word::detail {

class DocumentState {
 public:
  // A story of the document: the main text, the notes, a text box, a header
  // or a footer. Searches read them as one sequence, in Word's order: the
  // main text, the footnotes, the endnotes, the text boxes (a drawing's box
  // and the copy in its fallback picture each), then section by section the
  // even-page header, the primary header, the even-page footer, the primary
  // footer, the first-page header and the first-page footer. Comments are
  // not stories here.
  struct Story {
    Paragraph* first = nullptr;
    Paragraph* last = nullptr;
    int part = -1;  // its part among otherStoryParts, -1 for the main part
  };

  // Reads, parses and indexes the package at `path` (see Package::open; a
  // main part that is not well-formed WordprocessingML fails likewise).
  // `conventions` are the application's, which outlives the state or
  // detaches it first.
  DocumentState(const Conventions* conventions, const std::string& path);
  // The same for a package's bytes; `path` names it in failures.
  DocumentState(const Conventions* conventions, const std::string& path, std::string bytes);
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;

  // Fails with errors::objectDeleted once the document is closed.
  void checkOpen() const;
  void close() { closed_ = true; }
  // The application's conventions; the defaults once it is gone.
  NumberConventions numberConventions() const { return conventions_ ? conventions_->numbers : NumberConventions{}; }
  UserSettings userSettings() const { return conventions_ ? conventions_->user : UserSettings{}; }
  void detachApplication() { conventions_ = nullptr; }
  const std::string& path() const { return path_; }
  // After a save under another name, the document is that file's, as in Word.
  void setPath(const std::string& path) { path_ = path; }

  // --- the text of every story, one list in story order
  Paragraph* firstParagraph() const { return head_; }
  Paragraph* lastParagraph() const { return tail_; }
  const Story& story(std::uint32_t index) const { return stories_[index]; }
  std::size_t storyCount() const { return stories_.size(); }
  // The main text.
  Range wholeStory() const;
  // The characters of `range` as Word shows them.
  std::string text(const Range& range) const;
  std::string content() const { return text(wholeStory()); }
  // Replaces `range` by `text` (UTF-8, see Selection::Text); returns the
  // range of the inserted text.
  Range put(const Range& range, std::string_view text);
  // Replaces characters [begin, end) of `p` by `text`.
  Range replace(Paragraph* p, std::size_t begin, std::size_t end, std::u32string_view text);
  // Rebuilds the caches of `p` after an edit of its XML by other code.
  void reindex(Paragraph* p);

  // --- tables
  void checkAlive(const TableNode* table) const;
  Range cellRange(const CellNode* cell) const;
  Range rowRange(const RowNode* row) const;
  Range tableRange(const TableNode* table) const;
  // Inserts an empty row at `position` (0-based; rows.size() appends) that
  // copies the look of the row above it (of the first row at position 0).
  // The row is kept light when its shape allows (see row_pattern.h).
  RowNode* insertRow(TableNode* table, std::size_t position);
  // Builds a light row's XML into the tree, its cells' texts as runs, and
  // points its cells and paragraphs at it; nothing for other rows. Every
  // edit that needs a row's XML calls it first.
  void materialise(RowNode* row);
  // Leaves the cell with its first paragraph only, emptied; returns it.
  Paragraph* clearCell(CellNode* cell);
  // The cell's visible text without its end mark, paragraphs joined by "\r".
  std::string cellText(const CellNode* cell) const;

  // --- the selection: its range, and whether it is the whole story, from
  // whose start (or end, backward) a search then begins. Both change only
  // together, through select and selectWholeStory.
  const Range& selection() const { return selection_; }
  bool selectionIsWholeStory() const { return selectionIsWholeStory_; }
  void select(const Range& range) {
    selection_ = range;
    selectionIsWholeStory_ = false;
  }
  void selectWholeStory() {
    selection_ = wholeStory();
    selectionIsWholeStory_ = true;
  }
  // After an edit the selection did not follow: a selection in removed
  // paragraphs moves to `fallback` (the start of the text without one), and
  // offsets stay within their paragraphs.
  void keepSelectionInText(Paragraph* fallback = nullptr);

  // --- the package's other parts: headers, footers, notes, properties
  // A part's XML as it stands (edited, replaced or as read); none when there
  // is none.
  std::optional<std::string> readPart(const std::string& name) const;
  // The header, footer and note parts whose stories are indexed, by name,
  // with their trees; edits of their stories change those trees.
  std::vector<std::pair<std::string, pugi::xml_node>> otherStoryParts() const;
  std::vector<std::string> partNames() const { return package_.partNames(); }
  const std::string& mainPartName() const { return package_.mainPartName(); }
  void replacePart(const std::string& name, std::string xml) { otherParts_[name] = std::move(xml); }

  // --- saving
  // The package as it stands: the main part serialised when changed.
  std::string packageBytes() const;
  void saveAs(const std::string& path) const;
  pugi::xml_node body() const { return body_; }
  void markChanged() { changed_ = true; }
  // Marks the part holding `p`'s story changed.
  void markChanged(const Paragraph* p);

  // libdeflate level of the main part: bench_engine_save shows level 7 both
  // smaller and cheaper than zlib's default 6 on a large table, where
  // libdeflate's 6 is cheaper still but a tenth larger.
  static constexpr int kDeflateLevel = 7;

 private:
  DocumentState(const Conventions* conventions, const std::string& path, Package package);
  // A part other than the main one whose stories are indexed.
  struct StoryPart {
    std::string name;
    pugi::xml_document xml;
    bool changed = false;
  };

  Paragraph* newParagraph(pugi::xml_node node, CellNode* cell, Paragraph* after, std::uint32_t story);
  void indexOtherStories();
  void indexStory(pugi::xml_node container, int part);
  void indexTextBoxes(std::uint32_t story);
  void indexNotes(const std::string& relationship, const char* element);
  void indexHeadersAndFooters(const std::map<std::string, std::string>& targets);
  // Parses and keeps the part `name`; -1 when it is missing or unreadable.
  int openStoryPart(const std::string& name);
  std::string serialisedPart(const StoryPart& part) const;
  void unlink(Paragraph* p);
  // Unlinks the entries strictly between `after` and `before`; the tables
  // they lie in below `container` die with them.
  void removeBetween(Paragraph* after, Paragraph* before, const CellNode* container);
  void indexBlocks(pugi::xml_node container, CellNode* cell, FieldStack& fields);
  void indexTable(pugi::xml_node tbl, CellNode* parentCell, FieldStack& fields);
  void indexRows(pugi::xml_node parent, TableNode* table, FieldStack& fields);
  void indexCells(pugi::xml_node parent, RowNode* row, FieldStack& fields);
  Range putAcrossParagraphs(const Range& range, std::u32string_view text);
  Range putAcrossCells(const Range& range, std::u32string_view text);
  // The shape of rows copying `model` above `below`, shared when rows may be
  // kept light; null otherwise.
  const RowPattern* patternFor(const RowNode& model, const RowNode* below);
  void materialiseBetween(Paragraph* first, Paragraph* last);
  void writeMainPart(pugi::xml_writer& out) const;

  const Conventions* conventions_;
  Range selection_;
  bool selectionIsWholeStory_ = false;
  std::string path_;
  Package package_;
  std::string buffer_;  // the parsed main part, which the tree points into
  pugi::xml_document xml_;
  pugi::xml_node body_;
  bool closed_ = false;
  bool changed_ = false;
  std::map<std::string, std::string> otherParts_;  // replaced, by name
  std::deque<StoryPart> storyParts_;
  std::vector<Story> stories_;
  std::uint32_t indexing_ = 0;  // the story being indexed

  Pool<Paragraph> paragraphs_;
  Pool<TableNode> tables_;
  Pool<RowNode> rows_;
  Pool<CellNode> cells_;
  pugi::xml_document patternRows_;  // the empty rows the patterns stand for
  std::deque<RowPattern> patterns_;
  std::size_t lightRows_ = 0;
  Paragraph* head_ = nullptr;
  Paragraph* tail_ = nullptr;
};

}  // namespace word::detail

/*
 * Keeps an opened Word document as XML trees with an index over them: one linked list of
 * paragraphs, cut into stories, plus tables, rows and cells. Construction parses and checks the
 * main part, indexes it, then adds notes, text boxes, headers and footers. Edits enter through
 * put, clearCell and insertRow, which must change the markup and the index together. A light row
 * has a pattern instead of markup and keeps its text in the paragraphs' caches until materialise
 * writes it into the tree. Saving serialises just the parts marked as changed.
 */
#include "word/detail/document_state.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "word/detail/deflated_part.h"
#include "word/detail/errors.h"
#include "word/detail/paragraph_text.h"
#include "word/detail/table_edit.h"
#include "word/detail/text_edit.h"
#include "word/detail/utf.h"

namespace word::detail {

namespace {

constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A text copied from a cell ends with the end-of-cell mark, which a put ignores.
std::u32string textToPut(std::string_view utf8) {
  std::u32string text = toUtf32(utf8);
  // Only one closing mark is dropped: "a\r\a" becomes "a", while a second pair before it would
  // stay as text.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, U"\r\a") == 0) text.resize(text.size() - 2);
  return text;
}

// A cell whose only content is one paragraph holding only its properties,
// as an inserted row's cells are: clearing it would change nothing.
bool isFresh(const CellNode* cell) {
  const Paragraph* p = cell->first;
  if (isLight(p)) return p->text.empty();
  // The paragraph must be the cell's only one, belong to the cell itself and not to a nested
  // table, and stand directly under the cell's element. One inside a content control fails the
  // last test, so such a cell is cleared the long way.
  if (p != cell->last || p->cell != cell || p->node.parent() != cell->node || !holdsOnlyProperties(p->node)) {
    return false;
  }
  for (pugi::xml_node child = cell->node.first_child(); child; child = child.next_sibling()) {
    if (child != p->node && (child.type() != pugi::node_element || !isProperties(child))) return false;
  }
  return true;
}

// Deeper than this no real document goes; the engine's walks follow the
// document's nesting on the stack, so a deeper one is not opened.
constexpr std::size_t kMaxNesting = 256;

// Follows child, sibling and parent links in a loop, because a recursive walk would use up the
// stack on the very nesting it is meant to detect. The depth counts levels below root, text nodes
// included, and the walk ends as soon as the limit is passed.
bool nestsDeeperThan(pugi::xml_node root, std::size_t limit) {
  std::size_t depth = 0;
  pugi::xml_node node = root;
  while (node) {
    if (pugi::xml_node child = node.first_child()) {
      if (++depth > limit) return true;
      node = child;
      continue;
    }
    while (node && node != root && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (!node || node == root) break;
    node = node.next_sibling();
  }
  return false;
}

// Every text box under `node`, nested ones after the box holding them.
void collectTextBoxes(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (named(child, "w:txbxContent")) out.push_back(child);
    // The recursion is bounded, since a tree deeper than kMaxNesting is refused before its text
    // boxes are collected.
    collectTextBoxes(child, out);
  }
}

// The package's part names of the main part's relationships, by id, and the
// footnotes and endnotes parts by their relationship's type.
struct MainRelationships {
  std::map<std::string, std::string> byId;
  std::string footnotes;
  std::string endnotes;
};

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A missing or malformed relationships part gives an empty result, so the document still opens,
// without its notes, headers and footers. Targets are resolved against the main part's folder: for
// "word/document.xml", the target "footnotes.xml" becomes "word/footnotes.xml", and
// "/word/footnotes.xml" merely loses its slash.
MainRelationships readRelationships(const std::string& mainPart, const std::optional<std::string>& xml) {
  MainRelationships out;
  pugi::xml_document rels;
  if (!xml || !rels.load_buffer(xml->data(), xml->size())) return out;
  const std::filesystem::path folder = std::filesystem::path(mainPart).parent_path();
  for (pugi::xml_node r : rels.document_element().children("Relationship")) {
    // An external target is an address outside the package, so it must not be taken for a part
    // name.
    if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
    const std::string target = r.attribute("Target").value();
    const std::string name =
        target.rfind('/', 0) == 0 ? target.substr(1) : (folder / target).lexically_normal().generic_string();
    out.byId[r.attribute("Id").value()] = name;
    const std::string_view type = r.attribute("Type").value();
    // Comparing only the end of the type recognises the relationship whichever namespace comes
    // before it.
    if (endsWith(type, "/footnotes")) out.footnotes = name;
    if (endsWith(type, "/endnotes")) out.endnotes = name;
  }
  return out;
}

// For example, "word/document.xml" gives "word/_rels/document.xml.rels", and a part at the top
// level, "document.xml", gives "_rels/document.xml.rels".
std::string relationshipsPartOf(const std::string& part) {
  const std::size_t slash = part.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// A declaration can only stand before the root element, so the search ends there. TreeWriter asks
// because pugixml's own save adds a declaration to a tree that has none, and both ways of saving
// should agree.
bool hasDeclaration(const pugi::xml_document& document) {
  for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration) return true;
    if (n.type() == pugi::node_element) return false;
  }
  return false;
}

// Writes a tree as xml_document::save does raw, each light row as the markup
// its pattern gives it: only the elements holding light rows are entered,
// everything else is written by pugixml.
class TreeWriter {
 public:
  TreeWriter(pugi::xml_writer& out, const Pool<RowNode>& rows) : out_(out) {
    rows.forEach([this](const RowNode& row) {
      // Rows of a dropped table are passed over before their node is followed, since their markup
      // has left the tree.
      if (!row.pattern || !row.table->alive) return;
      light_.emplace(row.node.internal_object(), &row);
      // Records every element above the row. The climb ends at the first one already recorded,
      // whose own ancestors were recorded with it, so further rows of the same table cost a single
      // step each.
      for (pugi::xml_node n = row.node.parent(); n.type() == pugi::node_element; n = n.parent()) {
        if (!holders_.insert(n.internal_object()).second) break;
      }
    });
  }

  void write(const pugi::xml_document& document) {
    if (!hasDeclaration(document)) {
      static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";
      out_.write(kDeclaration.data(), kDeclaration.size());
    }
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) write(n);
  }

 private:
  // Chooses between three ways: a light row is written by its pattern, an element without light
  // rows goes to pugixml in one piece, and an element that holds some is written as its tags
  // around a recursive walk of its children.
  void write(pugi::xml_node node) {
    if (auto light = light_.find(node.internal_object()); light != light_.end()) {
      light->second->pattern->write(out_, *light->second, scratch_);
    } else if (holders_.count(node.internal_object()) == 0) {
      node.print(out_, "", pugi::format_raw, pugi::encoding_utf8);
    } else {
      const auto [open, close] = elementTags(node);
      out_.write(open.data(), open.size());
      for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) write(n);
      out_.write(close.data(), close.size());
    }
  }

  pugi::xml_writer& out_;
  std::unordered_map<const pugi::xml_node_struct*, const RowNode*> light_;
  std::unordered_set<const pugi::xml_node_struct*> holders_;  // elements holding light rows
  std::string scratch_;
};

}  // namespace

DocumentState::DocumentState(const Conventions* conventions, const std::string& path)
    : DocumentState(conventions, path, Package::open(path)) {}

DocumentState::DocumentState(const Conventions* conventions, const std::string& path, std::string bytes)
    : DocumentState(conventions, path, Package::fromBytes(path, std::move(bytes))) {}

// The tree is parsed in place and its strings point into buffer_, so buffer_ must stay unchanged
// for as long as xml_ is used. The order of the checks matters too: nothing is indexed until the
// root, its namespace, the body and the nesting depth have been accepted.
DocumentState::DocumentState(const Conventions* conventions, const std::string& path, Package package)
    : conventions_(conventions), path_(path), package_(std::move(package)), buffer_(package_.readMainPart()) {
  // Text of nothing but spaces is kept only where it is an element's sole child, as in a w:t
  // holding one space; indentation between elements is dropped. The declaration is kept so that
  // saving can write it back.
  const pugi::xml_parse_result parsed = xml_.load_buffer_inplace(
      buffer_.data(), buffer_.size(), pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration);
  const std::string part = package_.mainPartName();
  if (!parsed) {
    throw errors::unreadableFile(path, "its main document part " + part + " is not well-formed XML (" +
                                           parsed.description() + " at byte " + std::to_string(parsed.offset) + ")");
  }
  pugi::xml_node root = xml_.document_element();
  if (!named(root, "w:document")) {
    throw errors::unreadableFile(path, "its main document part " + part + " is not a WordprocessingML document");
  }
  // Elements are recognised by their name with its prefix, so the prefix w must be bound to
  // exactly this namespace.
  if (std::strcmp(root.attribute("xmlns:w").value(), kMainNamespace) != 0) {
    throw errors::unreadableFile(path, "its main document part uses a WordprocessingML form that is not supported");
  }
  body_ = root.child("w:body");
  if (!body_) throw errors::unreadableFile(path, "its main document part has no body");
  if (nestsDeeperThan(root, kMaxNesting)) {
    throw errors::unreadableFile(
        path, "its main document part nests elements more than " + std::to_string(kMaxNesting) + " levels deep");
  }
  // The tree is saved as UTF-8 whatever the file used, so a declaration naming another encoding,
  // UTF-16 for instance, would be false in the saved part.
  for (pugi::xml_node n = xml_.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration && n.attribute("encoding")) n.attribute("encoding") = "UTF-8";
  }

  // Story 0 is the main text. It has to exist before the first paragraph is indexed, because
  // newParagraph updates the bounds of the paragraph's story.
  stories_.emplace_back();
  FieldStack fields;
  indexBlocks(body_, nullptr, fields);
  if (!head_) {
    // Word never writes a body without a paragraph; give the text somewhere to go.
    pugi::xml_node section = body_.child("w:sectPr");
    // The body's section properties must remain its last element, so the new paragraph goes in
    // front of them.
    newParagraph(section ? body_.insert_child_before("w:p", section) : body_.append_child("w:p"), nullptr, nullptr, 0);
  }
  indexOtherStories();
}

// --- the other stories

void DocumentState::indexOtherStories() {
  const MainRelationships rels =
      readRelationships(mainPartName(), package_.readPart(relationshipsPartOf(mainPartName())));
  if (!rels.footnotes.empty()) indexNotes(rels.footnotes, "w:footnote");
  if (!rels.endnotes.empty()) indexNotes(rels.endnotes, "w:endnote");
  // The end is fixed before the loop because indexTextBoxes appends stories. Those must not be
  // visited in turn: collectTextBoxes already reaches nested boxes, and a second visit would index
  // them twice.
  const std::size_t notesEnd = stories_.size();
  for (std::size_t story = 0; story < notesEnd; ++story) indexTextBoxes(static_cast<std::uint32_t>(story));
  indexHeadersAndFooters(rels.byId);
}

// Returns the part's index in storyParts_, or -1 when it is absent, malformed or nested too
// deeply; its entry is then taken back and callers leave the part out. A caller must not store the
// -1 in a story, where a negative part stands for the main part.
int DocumentState::openStoryPart(const std::string& name) {
  const std::optional<std::string> xml = package_.readPart(name);
  StoryPart& part = storyParts_.emplace_back();
  part.name = name;
  // Parsed as the field update of a part not indexed reads one, so that a
  // part it rewrites comes out the same either way.
  if (!xml || !part.xml.load_buffer(xml->data(), xml->size(), pugi::parse_default | pugi::parse_ws_pcdata) ||
      nestsDeeperThan(part.xml, kMaxNesting)) {
    storyParts_.pop_back();
    return -1;
  }
  return static_cast<int>(storyParts_.size() - 1);
}

// Sets indexing_ to the number the new story is about to get, and every paragraph and table
// indexed from here on is filed under it. The value stays after the return; indexNotes and
// indexHeadersAndFooters rely on that. The field stack starts empty, so a field left open in one
// story does not reach into the next.
void DocumentState::indexStory(pugi::xml_node container, int part) {
  indexing_ = static_cast<std::uint32_t>(stories_.size());
  stories_.push_back({nullptr, nullptr, part});
  FieldStack fields;
  indexBlocks(container, nullptr, fields);
}

void DocumentState::indexNotes(const std::string& name, const char* element) {
  const int part = openStoryPart(name);
  if (part < 0) return;
  // Every note is one piece of the one notes story; separators are not notes.
  bool begun = false;
  for (pugi::xml_node note : storyParts_[static_cast<std::size_t>(part)].xml.document_element().children(element)) {
    if (*note.attribute("w:type").value() && std::strcmp(note.attribute("w:type").value(), "normal") != 0) continue;
    // The story begins with the first real note, so a part with only separators adds none. Later
    // notes join it because indexing_ is unchanged and their paragraphs are appended at the tail
    // of the list.
    if (!begun) {
      indexStory(note, part);
      begun = true;
    } else {
      FieldStack fields;
      indexBlocks(note, nullptr, fields);
    }
  }
}

// Text boxes stand in paragraphs whose markup the text walk does not read,
// which are those that may hold a field.
void DocumentState::indexTextBoxes(std::uint32_t story) {
  std::vector<pugi::xml_node> boxes;
  const Story& s = stories_[story];
  for (Paragraph* p = s.first; p; p = p->next) {
    if (p->mayHoldField) collectTextBoxes(p->node, boxes);
    if (p == s.last) break;
  }
  // The boxes and the part number are collected before the first call of indexStory, which appends
  // to both stories_ and the paragraph list; the walk above must not run over what it adds.
  const int part = s.part;
  for (pugi::xml_node box : boxes) indexStory(box, part);
}

void DocumentState::indexHeadersAndFooters(const std::map<std::string, std::string>& targets) {
  std::vector<pugi::xml_node> sections;
  for (Paragraph* p = stories_[0].first; p; p = p->next) {
    // A section that ends before the document does keeps its properties in its last paragraph,
    // outside any table. The body's own w:sectPr describes the final section and is therefore
    // added last.
    if (!p->cell && p->node) {
      if (pugi::xml_node section = p->node.child("w:pPr").child("w:sectPr")) sections.push_back(section);
    }
    if (p == stories_[0].last) break;
  }
  if (pugi::xml_node section = body_.child("w:sectPr")) sections.push_back(section);
  static const std::pair<const char*, const char*> kOrder[] = {
      {"w:headerReference", "even"},    {"w:headerReference", "default"}, {"w:footerReference", "even"},
      {"w:footerReference", "default"}, {"w:headerReference", "first"},   {"w:footerReference", "first"}};
  std::set<std::string> indexed;
  for (pugi::xml_node section : sections) {
    for (const auto& [reference, type] : kOrder) {
      for (pugi::xml_node r : section.children(reference)) {
        if (std::strcmp(r.attribute("w:type").value(), type) != 0) continue;
        auto target = targets.find(r.attribute("r:id").value());
        // Several sections may refer to the same header part; the set lets only the first
        // reference index it. An id without a known target is passed over.
        if (target == targets.end() || !indexed.insert(target->second).second) continue;
        const int part = openStoryPart(target->second);
        if (part < 0) continue;
        pugi::xml_node root = storyParts_[static_cast<std::size_t>(part)].xml.document_element();
        indexStory(root, part);
        // indexing_ still holds the number indexStory has just given this header or footer.
        indexTextBoxes(indexing_);
      }
    }
  }
}

std::vector<std::pair<std::string, pugi::xml_node>> DocumentState::otherStoryParts() const {
  std::vector<std::pair<std::string, pugi::xml_node>> parts;
  for (const StoryPart& part : storyParts_) parts.emplace_back(part.name, part.xml.document_element());
  return parts;
}

// Changes are recorded per part, so that saving serialises again only the parts that were edited.
void DocumentState::markChanged(const Paragraph* p) {
  const int part = stories_[p->story].part;
  if (part < 0) {
    changed_ = true;
  } else {
    storyParts_[static_cast<std::size_t>(part)].changed = true;
  }
}

// A plain save is enough here, because insertRow creates light rows in the main part alone.
std::string DocumentState::serialisedPart(const StoryPart& part) const {
  std::ostringstream out;
  part.xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

void DocumentState::checkOpen() const {
  if (closed_) throw errors::objectDeleted();
}

void DocumentState::checkAlive(const TableNode* table) const {
  checkOpen();
  if (!table || !table->alive) throw errors::objectDeleted();
}

// --- the index

Paragraph* DocumentState::newParagraph(pugi::xml_node node, CellNode* cell, Paragraph* after, std::uint32_t story) {
  // Links the paragraph behind after, or at the head of the whole list when after is null. One
  // added to an empty story becomes both its first and last, and one added behind the story's last
  // becomes the new last. The text and field caches are not filled here; callers index the
  // paragraph when its markup has content.
  Paragraph& p = paragraphs_.emplace_back();
  p.node = node;
  p.cell = cell;
  p.story = story;
  p.prev = after;
  p.next = after ? after->next : head_;
  (p.prev ? p.prev->next : head_) = &p;
  (p.next ? p.next->prev : tail_) = &p;
  Story& s = stories_[story];
  if (!s.first) {
    s.first = s.last = &p;
  } else if (after == s.last) {
    s.last = &p;
  } else if (after == s.first->prev) {
    s.first = &p;
  }
  return &p;
}

// Takes the paragraph out of the list but does not destroy it: pointers to it, such as the
// selection's, stay valid and can test alive. A story that loses its only paragraph is left with
// null bounds.
void DocumentState::unlink(Paragraph* p) {
  (p->prev ? p->prev->next : head_) = p->next;
  (p->next ? p->next->prev : tail_) = p->prev;
  p->alive = false;
  Story& s = stories_[p->story];
  if (s.first == p && s.last == p) {
    s.first = s.last = nullptr;
  } else if (s.first == p) {
    s.first = p->next;
  } else if (s.last == p) {
    s.last = p->prev;
  }
}

// Drops the paragraphs strictly between the two; a null after starts at the head, a null before
// runs to the end. Each table met on the way up from a dropped paragraph to container is marked
// dead, so that checkAlive rejects it from then on. Only the index changes; removing the markup is
// up to the caller.
void DocumentState::removeBetween(Paragraph* after, Paragraph* before, const CellNode* container) {
  for (Paragraph* p = after ? after->next : head_; p && p != before;) {
    Paragraph* next = p->next;
    for (CellNode* c = p->cell; c && c != container; c = c->row->table->parentCell) c->row->table->alive = false;
    unlink(p);
    p = next;
  }
}

void DocumentState::reindex(Paragraph* p) {
  if (isLight(p)) return;  // its cache is its content
  // Works on a copy, so the paragraph is read again with the fields that were open at its start,
  // and that stored state stays as it was.
  FieldStack fields = p->fieldsAtStart;
  indexParagraph(*p, fields);
}

// Appends at the tail of the list, so it suits only a walk in document order. Content controls and
// custom XML are looked through: their paragraphs count as the surrounding cell's. The field stack
// passes from one paragraph to the next, which lets a field span several of them.
void DocumentState::indexBlocks(pugi::xml_node container, CellNode* cell, FieldStack& fields) {
  for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (named(child, "w:p")) {
      Paragraph* p = newParagraph(child, cell, tail_, indexing_);
      indexParagraph(*p, fields);
      if (cell) cell->last = p;
    } else if (named(child, "w:tbl")) {
      indexTable(child, cell, fields);
    } else if (named(child, "w:sdt")) {
      indexBlocks(child.child("w:sdtContent"), cell, fields);
    } else if (named(child, "w:customXml")) {
      indexBlocks(child, cell, fields);
    }
  }
}

void DocumentState::indexTable(pugi::xml_node tbl, CellNode* parentCell, FieldStack& fields) {
  TableNode& table = tables_.emplace_back();
  table.node = tbl;
  table.parentCell = parentCell;
  table.story = indexing_;
  indexRows(tbl, &table, fields);
}

void DocumentState::indexRows(pugi::xml_node parent, TableNode* table, FieldStack& fields) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (named(child, "w:tr")) {
      RowNode& row = rows_.emplace_back();
      row.node = child;
      row.table = table;
      // The index is the row's place in table->rows, counted across content controls;
      // putAcrossCells uses it to address rows.
      row.index = static_cast<int>(table->rows.size());
      table->rows.push_back(&row);
      indexCells(child, &row, fields);
    } else if (named(child, "w:sdt")) {
      indexRows(child.child("w:sdtContent"), table, fields);
    } else if (named(child, "w:customXml")) {
      indexRows(child, table, fields);
    }
  }
}

void DocumentState::indexCells(pugi::xml_node parent, RowNode* row, FieldStack& fields) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (named(child, "w:tc")) {
      CellNode& cell = cells_.emplace_back();
      cell.node = child;
      cell.row = row;
      cell.index = static_cast<int>(row->cells.size());
      row->cells.push_back(&cell);
      Paragraph* before = tail_;
      indexBlocks(child, &cell, fields);
      // When the cell ends with a nested table, the tail of the list is a paragraph of that table
      // and not the cell's own last, so an empty paragraph is added in this case too.
      if (!cell.last || cell.last != tail_) {
        // A cell must end with a paragraph, which holds its end mark.
        cell.last = newParagraph(child.append_child("w:p"), &cell, tail_, indexing_);
      }
      // This is simply the next paragraph in the list, so in a cell that opens with a nested table
      // it belongs to an inner cell. Code that needs the cell's own paragraph has to compare
      // p->cell.
      cell.first = before ? before->next : head_;
    } else if (named(child, "w:sdt")) {
      indexCells(child.child("w:sdtContent"), row, fields);
    } else if (named(child, "w:customXml")) {
      indexCells(child, row, fields);
    }
  }
}

// --- text

Range DocumentState::wholeStory() const {
  const Story& main = stories_[0];
  return {{main.first, 0}, {main.last, fullLength(main.last)}};
}

// Offsets count code points, and those from the text's length on stand for marks. A whole
// paragraph "ab" gives "ab\r"; if it holds a cell's end, the mark is still one offset but is
// written as two characters, "ab\r\a".
std::string DocumentState::text(const Range& range) const {
  std::string out;
  for (const Paragraph* p = range.start.para; p; p = p->next) {
    const std::size_t from = p == range.start.para ? range.start.offset : 0;
    const std::size_t to = p == range.end.para ? range.end.offset : fullLength(p);
    const std::size_t length = p->text.size();
    const std::size_t charactersEnd = std::min(to, length);
    if (from < charactersEnd) appendUtf8(out, std::u32string_view(p->text).substr(from, charactersEnd - from));
    for (std::size_t unit = std::max(from, length); unit < to; ++unit) {
      out += unit == length && !holdsCellEnd(p) ? "\r" : "\r\a";
    }
    if (p == range.end.para) break;
  }
  return out;
}

// Replaces text within one paragraph and returns the range of what was inserted. In a light row
// plain text just changes the cache; any other text first needs the row's markup.
Range DocumentState::replace(Paragraph* p, std::size_t begin, std::size_t end, std::u32string_view text) {
  markChanged(p);
  if (isLight(p)) {
    if (isPlain(text)) {  // still one run of plain text
      p->text.replace(begin, end - begin, text);
      return {{p, begin}, {p, begin + text.size()}};
    }
    materialise(p->cell->row);
  }
  const Replacement replacement = replaceText(*p, begin, end, text);
  Paragraph* last = p;
  if (!replacement.added.empty()) {
    // The text brought new paragraphs. They are indexed in order with one field stack, starting
    // again from p, so each sees the fields left open before it.
    FieldStack fields = p->fieldsAtStart;
    indexParagraph(*p, fields);
    for (pugi::xml_node node : replacement.added) {
      last = newParagraph(node, p->cell, last, p->story);
      indexParagraph(*last, fields);
    }
    if (p->cell && p->cell->last == p) p->cell->last = last;
  }
  return {{p, begin}, {last, replacement.endOffset}};
}

// Tries the narrowest case first: a range covering a whole cell with its end mark clears that
// cell, and one within a single paragraph is a plain replacement. What remains spans several
// paragraphs and is treated by where their elements stand: under the same parent they are joined,
// otherwise cells are cleared.
Range DocumentState::put(const Range& range, std::string_view utf8) {
  const std::u32string text = textToPut(utf8);
  const Position& start = range.start;
  const Position& end = range.end;
  Paragraph* endPara = end.para;
  if (CellNode* cell = endPara->cell;
      holdsCellEnd(endPara) && end.offset > endPara->text.size() && start == Position{cell->first, 0}) {
    return replace(isFresh(cell) ? cell->first : clearCell(cell), 0, 0, text);
  }
  // The end is cut to the text, so the paragraph's mark survives: in "abc", the range 1 to 4
  // replaces "bc" and keeps the mark.
  if (start.para == endPara) return replace(start.para, start.offset, std::min(end.offset, endPara->text.size()), text);
  // Must come before the parents are compared, because paragraphs of a light row have no node yet.
  materialiseBetween(start.para, endPara);
  if (start.para->node.parent() == endPara->node.parent()) return putAcrossParagraphs(range, text);
  return putAcrossCells(range, text);
}

// Replaces the tail of the first paragraph, cuts the head of the last and merges the two. Putting
// "X" from offset 2 of "abcd" to offset 1 of "wxyz" gives "abX" and "xyz", then "abXxyz". If the
// text itself brings paragraphs, the last of them is the one joined.
Range DocumentState::putAcrossParagraphs(const Range& range, std::u32string_view text) {
  Paragraph* first = range.start.para;
  Paragraph* last = range.end.para;
  const std::size_t headEnd = std::min(range.end.offset, last->text.size());
  const Range inserted = replace(first, range.start.offset, first->text.size(), text);
  if (headEnd > 0) replace(last, 0, headEnd, U"");
  Paragraph* joined = inserted.end.para;
  removeBetween(joined, last, first->cell);
  // Everything between the two elements goes, including tables, whose paragraphs have just left
  // the list. The next sibling is read before each removal, as a removed node cannot lead on.
  for (pugi::xml_node n = joined->node.next_sibling(); n && n != last->node;) {
    pugi::xml_node next = n.next_sibling();
    n.parent().remove_child(n);
    n = next;
  }
  mergeParagraphs(joined->node, last->node);
  if (first->cell && first->cell->last == last) first->cell->last = joined;
  unlink(last);
  // The merge changed the markup, so the joined paragraph's caches must be rebuilt before the
  // selection is measured against them.
  reindex(joined);
  keepSelectionInText(joined);
  return inserted;
}

Range DocumentState::putAcrossCells(const Range& range, std::u32string_view text) {
  // The cells of one table from the start's to the end's, row by row.
  const Paragraph* endChar = lastCharParagraph(range);
  CellNode* from = nullptr;
  CellNode* to = nullptr;
  // Climbs outwards from both ends until two cells share a table, trying the innermost cell of the
  // start first. If the start lies in a table nested in one cell and the end in the next outer
  // cell, the two outer cells are chosen.
  for (CellNode* s = range.start.para->cell; s && !to; s = s->row->table->parentCell) {
    for (CellNode* e = endChar->cell; e; e = e->row->table->parentCell) {
      if (e->row->table == s->row->table) {
        from = s;
        to = e;
        break;
      }
    }
  }
  if (!from) throw errors::commandFailed("the selection spans table cells and text outside them");
  std::vector<CellNode*> cells;
  const TableNode* table = from->row->table;
  // Cells are taken in reading order, not as a rectangle: in a table of three columns, a range
  // from the second cell of one row to the first of the next covers the second, the third and that
  // first cell.
  for (int r = from->row->index; r <= to->row->index; ++r) {
    const RowNode* row = table->rows[static_cast<std::size_t>(r)];
    const int lastCell = r == to->row->index ? to->index : static_cast<int>(row->cells.size()) - 1;
    for (int c = r == from->row->index ? from->index : 0; c <= lastCell; ++c)
      cells.push_back(row->cells[static_cast<std::size_t>(c)]);
  }
  // The start's cell comes first (the range is ordered) and takes the text.
  Paragraph* target = clearCell(cells.front());
  for (std::size_t k = 1; k < cells.size(); ++k) clearCell(cells[k]);
  return replace(target, 0, 0, text);
}

// Call this after paragraphs were dropped or shortened. A position in a dropped paragraph moves to
// the start of fallback, or of the list if there is none, and offsets are cut to what remains.
void DocumentState::keepSelectionInText(Paragraph* fallback) {
  for (Position* at : {&selection_.start, &selection_.end}) {
    if (!at->para->alive) *at = {fallback ? fallback : head_, 0};
    at->offset = std::min(at->offset, fullLength(at->para));
  }
  // Moving one end can reverse the order: with the start at offset 4 of fallback and the end in a
  // dropped paragraph, the end lands at 0 and is set back to 4.
  if (selection_.start.para == selection_.end.para && selection_.end.offset < selection_.start.offset) {
    selection_.end = selection_.start;
  }
}

// --- tables

Paragraph* DocumentState::clearCell(CellNode* cell) {
  // Empties the cell down to one paragraph of its own and returns it. A light row stays light,
  // since only its cached text is cleared.
  markChanged(cell->first);
  if (isLight(cell->first)) {
    cell->first->text.clear();
    keepSelectionInText(cell->first);
    return cell->first;
  }
  Paragraph* kept = cell->first;
  while (kept->cell != cell) kept = kept->next;
  // Removes the siblings at each level from the kept paragraph up to the cell, sparing properties.
  // The elements that enclose the paragraph, such as a content control, therefore stay.
  for (pugi::xml_node n = kept->node; n != cell->node; n = n.parent()) {
    pugi::xml_node parent = n.parent();
    for (pugi::xml_node s = parent.first_child(); s;) {
      pugi::xml_node next = s.next_sibling();
      if (s != n && !isProperties(s)) parent.remove_child(s);
      s = next;
    }
  }
  // Taken before cell->last changes. The paragraphs before and after the kept one are dropped in
  // two passes, so the kept one stays linked and alive.
  Paragraph* afterCell = cell->last->next;
  removeBetween(cell->first->prev, kept, cell);
  removeBetween(kept, afterCell, cell);
  cell->first = cell->last = kept;
  clearParagraph(*kept);
  keepSelectionInText(kept);
  return kept;
}

// Paragraphs are joined with a carriage return and no end mark: "ab" and "cd" give "ab\rcd". The
// walk follows the list, so paragraphs of nested tables are included.
std::string DocumentState::cellText(const CellNode* cell) const {
  std::string out;
  for (const Paragraph* p = cell->first;; p = p->next) {
    out += toUtf8(p->text);
    if (p == cell->last) break;
    out += '\r';
  }
  return out;
}

Range DocumentState::cellRange(const CellNode* cell) const {
  // The extra unit is the cell's end mark, so a cell holding "ab" ends at offset 3.
  return {{cell->first, 0}, {cell->last, cell->last->text.size() + 1}};
}

Range DocumentState::rowRange(const RowNode* row) const {
  if (row->cells.empty()) throw errors::commandFailed("the row has no cells");
  const Paragraph* last = row->cells.back()->last;
  return {{row->cells.front()->first, 0}, {row->cells.back()->last, fullLength(last)}};
}

Range DocumentState::tableRange(const TableNode* table) const {
  if (table->rows.empty()) throw errors::commandFailed("the table has no rows");
  return {rowRange(table->rows.front()).start, rowRange(table->rows.back()).end};
}

// The new row gets the index position; a position equal to the number of rows appends it. It is
// modelled on the row above, or on the present first row when it goes on top. The element, the row
// list with its indexes and the paragraph list must all receive the row at the same place.
RowNode* DocumentState::insertRow(TableNode* table, std::size_t position) {
  if (table->rows.empty() || position > table->rows.size()) throw errors::memberMissing();
  const bool inMainPart = stories_[table->story].part < 0;
  if (inMainPart) {
    markChanged();
  } else {
    storyParts_[static_cast<std::size_t>(stories_[table->story].part)].changed = true;
  }
  RowNode* below = position < table->rows.size() ? table->rows[position] : nullptr;
  const RowNode& model = *table->rows[position > 0 ? position - 1 : 0];
  Paragraph* after;
  pugi::xml_node tr;
  if (below) {
    // Inserting through the neighbour's own parent keeps the row inside the content control that
    // may wrap that neighbour.
    tr = below->node.parent().insert_child_before("w:tr", below->node);
    after = below->cells.empty() ? nullptr : below->cells.front()->first->prev;
  } else {
    const RowNode* lastRow = table->rows.back();
    tr = lastRow->node.parent().insert_child_after("w:tr", lastRow->node);
    after = lastRow->cells.empty() ? nullptr : lastRow->cells.back()->last;
  }
  // Only the main part's writer knows light rows.
  const RowPattern* pattern = inMainPart ? patternFor(model, below) : nullptr;
  if (!pattern) buildRow(tr, model, below);

  RowNode& row = rows_.emplace_back();
  row.node = tr;
  row.table = table;
  row.pattern = pattern;
  if (pattern) ++lightRows_;
  table->rows.insert(table->rows.begin() + static_cast<std::ptrdiff_t>(position), &row);
  for (std::size_t i = position; i < table->rows.size(); ++i) table->rows[i]->index = static_cast<int>(i);
  // Each new cell holds one paragraph with nothing but its properties, whose
  // caches start as they are: empty.
  const std::size_t cellCount = pattern ? pattern->cellCount() : model.cells.size();
  row.cells.reserve(cellCount);
  // A light row's element is still empty, so tc and the nodes of its cells and paragraphs stay
  // null until materialise sets them.
  pugi::xml_node tc = tr.child("w:tc");
  for (std::size_t i = 0; i < cellCount; ++i, tc = tc.next_sibling("w:tc")) {
    CellNode& cell = cells_.emplace_back();
    cell.node = tc;
    cell.row = &row;
    cell.index = static_cast<int>(row.cells.size());
    row.cells.push_back(&cell);
    after = newParagraph(tc.child("w:p"), &cell, after, table->story);
    cell.first = cell.last = after;
  }
  return &row;
}

// Returns the pattern for a light copy of model, or null if the row needs real markup. The
// candidate is built in patternRows_ and kept there only when a new pattern is made from it.
// Comparing with the latest pattern lets a run of similar insertions share one.
const RowPattern* DocumentState::patternFor(const RowNode& model, const RowNode* below) {
  // A light row's copy has its shape again (see RowPattern::fits).
  if (model.pattern) return model.pattern;
  pugi::xml_node tr = patternRows_.append_child("w:tr");
  buildRow(tr, model, below);
  const bool fits = RowPattern::fits(tr);
  if (fits && (patterns_.empty() || !patterns_.back().sameShape(tr))) return &patterns_.emplace_back(tr);
  patternRows_.remove_child(tr);
  return fits ? &patterns_.back() : nullptr;
}

// Gives a light row real markup: copies the pattern into its element, connects cells and
// paragraphs to the new nodes and enters the cached texts. Pointers to the row, its cells and its
// paragraphs stay valid. The count must go down with it, as writeMainPart uses it to choose the
// writer.
void DocumentState::materialise(RowNode* row) {
  if (!row->pattern) return;
  row->pattern->copyInto(row->node);
  row->pattern = nullptr;
  --lightRows_;
  pugi::xml_node tc = row->node.child("w:tc");
  for (CellNode* cell : row->cells) {
    cell->node = tc;
    Paragraph* p = cell->first;
    p->node = tc.child("w:p");
    // The cache is emptied first because the copied paragraph has no text yet; replaceText then
    // inserts at 0 into a paragraph whose cache and markup agree.
    const std::u32string text = std::move(p->text);
    p->text.clear();
    if (!text.empty()) replaceText(*p, 0, 0, text);
    tc = tc.next_sibling("w:tc");
  }
}

void DocumentState::materialiseBetween(Paragraph* first, Paragraph* last) {
  for (Paragraph* p = first; p; p = p->next) {
    if (isLight(p)) materialise(p->cell->row);
    if (p == last) break;
  }
}

// --- saving

std::optional<std::string> DocumentState::readPart(const std::string& name) const {
  // An edited story part takes precedence over a replaced part of the same name, as in
  // packageBytes, so reading shows what saving would write.
  for (const StoryPart& part : storyParts_) {
    if (part.changed && part.name == name) return serialisedPart(part);
  }
  auto replaced = otherParts_.find(name);
  if (replaced != otherParts_.end()) return replaced->second;
  return package_.readPart(name);
}

std::string DocumentState::packageBytes() const {
  std::map<std::string, std::string> parts = otherParts_;
  for (const StoryPart& part : storyParts_) {
    if (part.changed) parts[part.name] = serialisedPart(part);
  }
  // An edit in a header or note does not set changed_, so the main part is neither serialised nor
  // compressed for it.
  if (!changed_) return package_.write(nullptr, parts);
  DeflatedPart mainPart(kDeflateLevel);
  writeMainPart(mainPart);
  mainPart.finish();
  return package_.write(&mainPart, parts);
}

void DocumentState::writeMainPart(pugi::xml_writer& out) const {
  // Without light rows the tree is complete and pugixml can save it alone; otherwise their
  // elements are empty in the tree, and a plain save would lose their cells.
  if (lightRows_ == 0) {
    xml_.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  } else {
    TreeWriter(out, rows_).write(xml_);
  }
}

// The whole package is assembled in memory first, so a failure while doing so leaves the target
// file untouched.
void DocumentState::saveAs(const std::string& path) const { writeFileAtomically(path, packageBytes()); }

}  // namespace word::detail

// The index of a document's stories, kept beside their XML trees.
//
// The trees stay the one source of truth; these entries cache what the
// operations need so that each costs in proportion to what it touches:
// paragraphs in document order with their visible text, and tables as
// vectors of rows and cells that know their own indices. The paragraphs of
// every story form one list, in the order searches read the stories (see
// DocumentState::Story): the main text first, then each other story.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace word::detail {

struct CellNode;
struct RowNode;
struct TableNode;
class RowPattern;

// Characters Word shows for markup that is not plain text.
constexpr char32_t kLineBreak = 11;
constexpr char32_t kPageBreak = 12;
constexpr char32_t kColumnBreak = 14;
constexpr char32_t kObject = 1;
constexpr char32_t kNoteReference = 2;
constexpr char32_t kEndOfCell = 7;

// Visible characters held by one element: a w:t, or one w:tab, w:br, ...
struct TextPiece {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  pugi::xml_node element;
  pugi::xml_node run;
};

// The pieces of one paragraph in text order. Most paragraphs of a filled
// table hold one, which is kept inline: no allocation of its own. Held by
// every paragraph, so kept small.
class TextPieces {
 public:
  TextPieces() = default;
  TextPieces(const TextPieces&) = delete;
  TextPieces& operator=(const TextPieces&) = delete;
  ~TextPieces() { release(); }

  const TextPiece* begin() const { return size_ <= 1 ? &storage_.single : storage_.many; }
  const TextPiece* end() const { return begin() + size_; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const TextPiece& front() const { return *begin(); }
  void clear() {
    release();
    size_ = 0;
  }
  void push_back(const TextPiece& piece) {
    if (size_ == 0) {
      storage_.single = piece;
    } else {
      if (size_ == 1 || size_ == capacity_) grow();
      storage_.many[size_] = piece;
    }
    ++size_;
  }

 private:
  void grow() {
    const std::uint32_t capacity = size_ == 1 ? 4 : capacity_ * 2;
    auto* many = new TextPiece[capacity];
    std::copy(begin(), end(), many);
    release();
    storage_.many = many;
    capacity_ = capacity;
  }
  void release() {
    if (capacity_ > 0) delete[] storage_.many;
    capacity_ = 0;
  }

  union Storage {
    Storage() : single() {}
    TextPiece single;  // the only piece while there is one
    TextPiece* many;   // all of them once there are more (capacity_ > 0)
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  Storage storage_;
};

// Complex fields open where a paragraph begins, innermost last: 'i' while in
// the instruction, 'r' in the result. Only text under results alone shows.
using FieldStack = std::string;

// A paragraph's field nesting where it begins: most paragraphs begin outside
// fields, which costs nothing beyond a null pointer.
class StoredFieldStack {
 public:
  StoredFieldStack& operator=(const FieldStack& fields) {
    if (fields.empty()) {
      stack_.reset();
    } else {
      stack_ = std::make_unique<FieldStack>(fields);
    }
    return *this;
  }
  operator FieldStack() const { return stack_ ? *stack_ : FieldStack(); }
  std::size_t find(char c) const { return stack_ ? stack_->find(c) : FieldStack::npos; }

 private:
  std::unique_ptr<FieldStack> stack_;
};

struct Paragraph {
  pugi::xml_node node;  // the w:p, null in a light row
  Paragraph* prev = nullptr;
  Paragraph* next = nullptr;
  CellNode* cell = nullptr;  // the innermost cell holding it, null outside tables
  std::u32string text;       // visible characters, without the paragraph mark
  TextPieces pieces;
  StoredFieldStack fieldsAtStart;
  bool alive = true;
  std::uint32_t story = 0;  // its story's index in the document's sequence
  // False only when its markup holds no field character and no simple field
  // where a field search would find one, so that a field update can pass it by.
  bool mayHoldField = false;
};

struct CellNode {
  pugi::xml_node node;  // the w:tc, null in a light row
  RowNode* row = nullptr;
  int index = 0;               // 0-based in its row
  Paragraph* first = nullptr;  // in document order, nested tables included
  Paragraph* last = nullptr;   // holds the end-of-cell mark
};

struct RowNode {
  pugi::xml_node node;  // the w:tr, without content while the row is light
  TableNode* table = nullptr;
  int index = 0;  // 0-based in its table
  std::vector<CellNode*> cells;
  // Set while the row is light (see row_pattern.h): its cells and their
  // paragraphs then have no XML node, and each paragraph's text cache is
  // the whole of its content.
  const RowPattern* pattern = nullptr;
};

struct TableNode {
  pugi::xml_node node;             // the w:tbl
  CellNode* parentCell = nullptr;  // for a nested table
  std::vector<RowNode*> rows;
  bool alive = true;
  std::uint32_t story = 0;
};

// A point of a story: before character `offset` of a paragraph.
// Offsets past the text count the paragraph's mark units (see markUnits).
struct Position {
  Paragraph* para = nullptr;
  std::size_t offset = 0;
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
  bool empty() const { return start == end; }
};

inline bool named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// A paragraph of a light row, whose text cache is its content.
inline bool isLight(const Paragraph* p) { return p->cell && p->cell->row->pattern; }

inline bool holdsCellEnd(const Paragraph* p) { return p->cell && p->cell->last == p; }
inline bool holdsRowEnd(const Paragraph* p) { return holdsCellEnd(p) && p->cell->row->cells.back() == p->cell; }
// A paragraph ends with one mark: "\r", or the end-of-cell mark "\r\a"; the
// last paragraph of a row's last cell also holds the end-of-row mark.
inline std::size_t markUnits(const Paragraph* p) { return holdsRowEnd(p) ? 2 : 1; }
inline std::size_t fullLength(const Paragraph* p) { return p->text.size() + markUnits(p); }

// The paragraph holding the last selected character (an insertion point's own).
inline Paragraph* lastCharParagraph(const Range& range) {
  if (!range.empty() && range.end.offset == 0 && range.end.para->prev) return range.end.para->prev;
  return range.end.para;
}

}  // namespace word::detail

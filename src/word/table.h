// Handles on tables, rows and cells of a document's stories.
//
// Handles are small values; they stay valid while rows are inserted and fail
// once their document is closed. A member that does not exist (a row or cell
// outside the table, a table outside any table) fails with Word's
// "The requested member of the collection does not exist."
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace word {

namespace detail {
class DocumentState;
struct TableNode;
struct RowNode;
struct CellNode;
}  // namespace detail

class Cell {
 public:
  // Selects the cell's content.
  void Select();
  // Replaces the cell's content by a calculated field: the formula followed by
  // the number picture switch when `numFormat` is not empty, its result
  // computed at once.
  void Formula(const std::string& formula, const std::string& numFormat = {});
  int RowIndex() const;
  int ColumnIndex() const;
  // The cell's text without its end mark, paragraphs joined by "\r".
  std::string Text() const;

 private:
  friend class detail::DocumentState;
  friend class Cells;
  friend class Table;
  Cell(std::shared_ptr<detail::DocumentState> state, detail::CellNode* node) : state_(std::move(state)), node_(node) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::CellNode* node_;
};

class Cells {
 public:
  int Count() const;
  word::Cell operator()(int index) const;  // 1-based in its row
  word::Cell Item(int index) const { return (*this)(index); }

 private:
  friend class Row;
  Cells(std::shared_ptr<detail::DocumentState> state, detail::RowNode* row) : state_(std::move(state)), row_(row) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::RowNode* row_;
};

class Row {
 public:
  // The selection covers the whole row.
  void Select();
  word::Cells Cells() const;
  int Index() const;  // 1-based in its table

 private:
  friend class detail::DocumentState;
  friend class Rows;
  Row(std::shared_ptr<detail::DocumentState> state, detail::RowNode* node) : state_(std::move(state)), node_(node) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::RowNode* node_;
};

class Rows {
 public:
  int Count() const;
  word::Row operator()(int index) const;  // 1-based
  word::Row Item(int index) const { return (*this)(index); }
  // Inserts an empty row directly above `BeforeRow` (at the end without one),
  // copying the structure and formatting of the row just above the insertion
  // point. Returns the new row.
  word::Row Add(std::optional<word::Row> BeforeRow = std::nullopt);

 private:
  friend class detail::DocumentState;
  friend class Table;
  friend class Selection;
  // `first`..`last` (1-based) limit the collection to the rows a selection
  // touches (`last` -1: to the table's last row, however many there come to
  // be); Add and indices stay those of the table.
  Rows(std::shared_ptr<detail::DocumentState> state, detail::TableNode* table, int first, int last)
      : state_(std::move(state)), table_(table), first_(first), last_(last) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::TableNode* table_;
  int first_;
  int last_;
};

class Table {
 public:
  word::Rows Rows() const;
  word::Row Rows(int index) const { return Rows()(index); }
  word::Cell Cell(int row, int column) const;
  void Select();
  // After `added` rows were inserted below row `row` (1-based) as copies of
  // it, the formula fields of the table's other rows read them as that row:
  // a reference ending at `row` is widened to the last copy, references to
  // rows below follow their rows (see fields/cell_references.h). Their
  // results are computed by the next Fields.Update.
  void FollowInsertedRows(int row, int added);

 private:
  friend class detail::DocumentState;
  friend class Tables;
  Table(std::shared_ptr<detail::DocumentState> state, detail::TableNode* node)
      : state_(std::move(state)), node_(node) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::TableNode* node_;
};

class Tables {
 public:
  int Count() const;
  word::Table operator()(int index) const;
  word::Table Item(int index) const { return (*this)(index); }

 private:
  friend class Selection;
  Tables(std::shared_ptr<detail::DocumentState> state, detail::TableNode* innermost)
      : state_(std::move(state)), innermost_(innermost) {}
  std::shared_ptr<detail::DocumentState> state_;
  detail::TableNode* innermost_;  // null outside tables
};

}  // namespace word

#include "word/table.h"

#include "word/detail/document_state.h"
#include "word/detail/errors.h"
#include "word/fields/cell_references.h"
#include "word/fields/field_code.h"

namespace word {

void Cell::Select() {
  state_->checkAlive(node_->row->table);
  state_->select(state_->cellRange(node_));
}

int Cell::RowIndex() const {
  state_->checkAlive(node_->row->table);
  return node_->row->index + 1;
}

std::string Cell::Text() const {
  state_->checkAlive(node_->row->table);
  return state_->cellText(node_);
}

int Cell::ColumnIndex() const {
  state_->checkAlive(node_->row->table);
  return node_->index + 1;
}

int Cells::Count() const {
  state_->checkAlive(row_->table);
  return static_cast<int>(row_->cells.size());
}

Cell Cells::operator()(int index) const {
  if (index < 1 || index > Count()) throw detail::errors::memberMissing();
  return word::Cell(state_, row_->cells[static_cast<std::size_t>(index - 1)]);
}

void Row::Select() {
  state_->checkAlive(node_->table);
  state_->select(state_->rowRange(node_));
}

Cells Row::Cells() const {
  state_->checkAlive(node_->table);
  return word::Cells(state_, node_);
}

int Row::Index() const {
  state_->checkAlive(node_->table);
  return node_->index + 1;
}

int Rows::Count() const {
  state_->checkAlive(table_);
  const int last = last_ < 0 ? static_cast<int>(table_->rows.size()) : last_;
  return last - first_ + 1;
}

Row Rows::operator()(int index) const {
  if (index < 1 || index > Count()) throw detail::errors::memberMissing();
  return word::Row(state_, table_->rows[static_cast<std::size_t>(first_ - 1 + index - 1)]);
}

Row Rows::Add(std::optional<word::Row> BeforeRow) {
  state_->checkAlive(table_);
  std::size_t position = table_->rows.size();
  if (BeforeRow) {
    state_->checkAlive(BeforeRow->node_->table);
    if (BeforeRow->node_->table != table_) throw detail::errors::memberMissing();
    position = static_cast<std::size_t>(BeforeRow->node_->index);
  }
  return word::Row(state_, state_->insertRow(table_, position));
}

Rows Table::Rows() const {
  state_->checkAlive(node_);
  return word::Rows(state_, node_, 1, -1);
}

Cell Table::Cell(int row, int column) const {
  state_->checkAlive(node_);
  if (row < 1 || row > static_cast<int>(node_->rows.size())) throw detail::errors::memberMissing();
  const detail::RowNode* r = node_->rows[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(r->cells.size())) throw detail::errors::memberMissing();
  return word::Cell(state_, r->cells[static_cast<std::size_t>(column - 1)]);
}

void Table::Select() {
  state_->checkAlive(node_);
  state_->select(state_->tableRange(node_));
}

void Table::FollowInsertedRows(int row, int added) {
  state_->checkAlive(node_);
  for (std::size_t i = 0; i < node_->rows.size(); ++i) {
    const detail::RowNode* r = node_->rows[i];
    const int number = static_cast<int>(i) + 1;
    if ((number >= row && number <= row + added) || r->pattern || r->cells.empty()) continue;
    for (const fields::FieldRef& field : fields::findFields(r->node)) {
      pugi::xml_node table = field.paragraph.parent();
      while (table && !detail::named(table, "w:tbl")) table = table.parent();
      if (table != node_->node || !fields::isCalculated(field.code)) continue;  // a nested table's own
      const std::string code = fields::followInsertedRows(field.code, row, added);
      if (code != field.code && fields::setCode(field.begin, code)) state_->markChanged(r->cells.front()->first);
    }
  }
}

int Tables::Count() const {
  state_->checkOpen();
  return innermost_ ? 1 : 0;
}

Table Tables::operator()(int index) const {
  if (index != 1 || Count() == 0) throw detail::errors::memberMissing();
  state_->checkAlive(innermost_);
  return word::Table(state_, innermost_);
}

}  // namespace word

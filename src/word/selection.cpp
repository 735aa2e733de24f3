#include "word/selection.h"

#include "word/constants.h"
#include "word/detail/document_state.h"
#include "word/detail/errors.h"

namespace word {

namespace {

// The cell of `from`'s chain that lies in `table`.
const detail::CellNode* cellIn(const detail::TableNode* table, const detail::CellNode* from) {
  while (from && from->row->table != table) from = from->row->table->parentCell;
  return from;
}

}  // namespace

Selection::Selection(std::shared_ptr<detail::DocumentState> state) : state_(std::move(state)) {}

Selection::~Selection() = default;

std::string Selection::Text() const {
  state_->checkOpen();
  return state_->text(state_->selection());
}

void Selection::Text(const std::string& text) {
  state_->checkOpen();
  state_->select(state_->put(state_->selection(), text));
}

long Selection::Information(int type) const {
  state_->checkOpen();
  const detail::Range& range = state_->selection();
  const detail::CellNode* start = range.start.para->cell;
  switch (type) {
    case wdWithInTable: return start ? 1 : 0;
    case wdStartOfRangeRowNumber: return start ? start->row->index + 1 : -1;
    case wdEndOfRangeRowNumber: {
      const detail::CellNode* end = detail::lastCharParagraph(range)->cell;
      return end ? end->row->index + 1 : -1;
    }
    case wdMaximumNumberOfRows: return start ? static_cast<long>(start->row->table->rows.size()) : -1;
    case wdStartOfRangeColumnNumber: return start ? start->index + 1 : -1;
    default: throw detail::errors::badParameter("Information type " + std::to_string(type));
  }
}

int Selection::Story() const {
  state_->checkOpen();
  return static_cast<int>(state_->selection().start.para->story);
}

word::Tables Selection::Tables() const {
  state_->checkOpen();
  const detail::CellNode* start = state_->selection().start.para->cell;
  return word::Tables(state_, start ? start->row->table : nullptr);
}

word::Rows Selection::Rows() const {
  state_->checkOpen();
  const detail::CellNode* start = state_->selection().start.para->cell;
  if (!start) throw detail::errors::memberMissing();
  detail::TableNode* table = start->row->table;
  const detail::CellNode* end = cellIn(table, detail::lastCharParagraph(state_->selection())->cell);
  const int last = end ? end->row->index + 1 : static_cast<int>(table->rows.size());
  return word::Rows(state_, table, start->row->index + 1, last);
}

int Selection::MoveRight(int unit, int count) {
  state_->checkOpen();
  const detail::Range& range = state_->selection();
  if (unit == wdCell) {
    detail::CellNode* cell = detail::lastCharParagraph(range)->cell;
    if (!cell) return 0;
    int moved = 0;
    for (; moved < count; ++moved) {
      detail::RowNode* row = cell->row;
      detail::TableNode* table = row->table;
      const auto nextIndex = static_cast<std::size_t>(cell->index) + 1;
      const auto nextRow = static_cast<std::size_t>(row->index) + 1;
      if (nextIndex < row->cells.size()) {
        cell = row->cells[nextIndex];
      } else if (nextRow < table->rows.size()) {
        if (table->rows[nextRow]->cells.empty()) throw detail::errors::commandFailed("the next row has no cells");
        cell = table->rows[nextRow]->cells.front();
      } else {
        cell = state_->insertRow(table, table->rows.size())->cells.front();
      }
    }
    state_->select(state_->cellRange(cell));
    return moved;
  }
  if (unit == wdCharacter) {
    detail::Position at = range.end;
    int moved = range.empty() ? 0 : 1;
    for (; moved < count; ++moved) {
      if (at.offset < at.para->text.size()) {
        ++at.offset;
      } else if (at.para->next) {
        at = {at.para->next, 0};
      } else {
        break;
      }
    }
    state_->select({at, at});
    return moved;
  }
  throw detail::errors::badParameter("MoveRight unit " + std::to_string(unit));
}

void Selection::Expand(int unit) {
  state_->checkOpen();
  detail::CellNode* start = state_->selection().start.para->cell;
  if (unit == wdTable) {
    if (start) state_->select(state_->tableRange(start->row->table));
  } else if (unit == wdCell) {
    if (start) state_->select(state_->cellRange(start));
  } else {
    throw detail::errors::badParameter("Expand unit " + std::to_string(unit));
  }
}

}  // namespace word

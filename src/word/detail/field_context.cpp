#include "word/detail/field_context.h"

namespace word::detail {

int CellContext::rowCount() const { return static_cast<int>(cell_.row->table->rows.size()); }

int CellContext::cellCount(int row) const {
  const auto& rows = cell_.row->table->rows;
  return row >= 1 && row <= static_cast<int>(rows.size())
             ? static_cast<int>(rows[static_cast<std::size_t>(row - 1)]->cells.size())
             : 0;
}

std::string CellContext::cellText(int row, int cell) const {
  if (cell < 1 || cell > cellCount(row)) return {};
  return state_.cellText(
      cell_.row->table->rows[static_cast<std::size_t>(row - 1)]->cells[static_cast<std::size_t>(cell - 1)]);
}

std::string calculate(const DocumentState& state, const Paragraph& p, const std::string& code) {
  if (!p.cell) return fields::evaluate(code, nullptr, state.numberConventions());
  const CellContext context(state, *p.cell);
  return fields::evaluate(code, &context, state.numberConventions());
}

}  // namespace word::detail

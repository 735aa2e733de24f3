// Calculated fields seen from the document model: the table around a
// field, and which fields an update may rewrite.
#pragma once

#include "word/detail/document_state.h"
#include "word/fields/field_code.h"
#include "word/number_conventions.h"

namespace word::detail {

// The field's own table, for ABOVE, LEFT, A1 and the like.
class CellContext : public fields::TableContext {
 public:
  CellContext(const DocumentState& state, const CellNode& cell) : state_(state), cell_(cell) {}
  int rowCount() const override;
  int cellCount(int row) const override;
  std::string cellText(int row, int cell) const override;
  int currentRow() const override { return cell_.row->index + 1; }
  int currentCell() const override { return cell_.index + 1; }

 private:
  const DocumentState& state_;
  const CellNode& cell_;
};

// The field's result text computed for the paragraph `p` that holds it.
std::string calculate(const DocumentState& state, const Paragraph& p, const std::string& code);

}  // namespace word::detail

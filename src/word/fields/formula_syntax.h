// The expression of a calculated field, parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "word/number_conventions.h"

namespace word::fields {

// Cells of the field's own table: a rectangle of rows and cells (1-based,
// 0 for "every"), or the cells in one direction from the field's cell.
struct CellReference {
  enum class Direction { None, Above, Below, Left, Right };
  Direction direction = Direction::None;
  int firstRow = 0, lastRow = 0;
  int firstCell = 0, lastCell = 0;
  bool single() const {
    return direction == Direction::None && firstRow != 0 && firstRow == lastRow && firstCell != 0 &&
           firstCell == lastCell;
  }
};

// Operators of one precedence form one flat chain, applied left to right, so
// that long sums do not make deep trees.
struct Expression {
  enum class Type { Number, Negate, Percent, Chain, Call, Bookmark, Reference };
  Type type = Type::Number;
  double number = 0;  // of a number; of a percent, how many "%" follow
  std::string text;   // the upper-case function name, or the name as written
  CellReference reference;
  std::vector<Expression> operands;
  std::vector<std::string> operators;  // of a chain: one between each two operands
};

// The parse of a formula: its expression, or Word's error text for it.
struct ParsedFormula {
  Expression expression;
  std::string error;  // empty when the formula parsed
};

// Parses the text after "=" (switches removed). Numbers use the decimal
// symbol of `conventions`, or `otherDecimal` when it is not empty; function
// arguments the list separator of `conventions`.
ParsedFormula parseFormula(std::string_view text, const NumberConventions& conventions,
                           std::string_view otherDecimal = {});

}  // namespace word::fields

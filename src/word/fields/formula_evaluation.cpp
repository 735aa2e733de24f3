/*
 * Computes a parsed formula by recursive descent over its expression tree, working in doubles
 * throughout, with truth values as 1 and 0. List functions first gather their inputs into a
 * vector, where one cell reference may supply many numbers or none, while other operands give
 * exactly one value. A failure at any depth is thrown, abandons the whole computation and comes
 * out as the error text of the result, unless DEFINED catches it on the way.
 */
#include "word/fields/formula_evaluation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "word/fields/cell_number.h"
#include "word/fields/decimal_digits.h"

namespace word::fields {
namespace {

struct EvaluationFailure {
  std::string text;
};

const char* const kZeroDivide = "!Zero Divide";

// Equal up to the last of the 15 digits a double holds, so 0.1 + 0.2 = 0.3.
bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b)); }

class Evaluator {
 public:
  Evaluator(const TableContext* table, const NumberConventions& conventions)
      : table_(table), conventions_(conventions) {}

  double value(const Expression& e) {
    switch (e.type) {
      case Expression::Type::Number: return e.number;
      case Expression::Type::Negate: return -value(e.operands[0]);
      // The node's number is the power of 100 to divide by: 50 with number 2 gives 50 / 10000 =
      // 0.005.
      case Expression::Type::Percent: return value(e.operands[0]) / std::pow(100.0, e.number);
      case Expression::Type::Chain: return chain(e);
      case Expression::Type::Call: return call(e);
      case Expression::Type::Bookmark: throw EvaluationFailure{"!Undefined Bookmark, " + e.text};
      case Expression::Type::Reference: return cellValue(e);
    }
    return 0;
  }

 private:
  // Folds strictly left to right, so precedence must already be expressed by nested nodes.
  // Operator i joins the running result to operand i + 1, which requires one more operand than
  // operators: 10 - 4 - 3 gives 6, then 3.
  double chain(const Expression& e) {
    double result = value(e.operands[0]);
    for (std::size_t i = 0; i < e.operators.size(); ++i) {
      result = binary(e.operators[i], result, value(e.operands[i + 1]));
    }
    return result;
  }

  static double binary(const std::string& op, double a, double b) {
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    if (op == "/") {
      if (b == 0) throw EvaluationFailure{kZeroDivide};
      return a / b;
    }
    if (op == "^") {
      // Zero to a negative power is a division by zero; std::pow would return an infinity instead
      // of the error.
      if (a == 0 && b < 0) throw EvaluationFailure{kZeroDivide};
      return std::pow(a, b);
    }
    // Near equality is settled before ordering, so rounding noise can't make two equal values
    // compare as less or greater: 0.1 + 0.2 > 0.3 gives 0 and <= gives 1.
    bool equal = nearlyEqual(a, b);
    if (op == "=") return equal;
    if (op == "<>") return !equal;
    if (op == "<") return a < b && !equal;
    if (op == ">") return a > b && !equal;
    if (op == "<=") return a < b || equal;
    return a > b || equal;  // ">="
  }

  // Arguments are indexed without checking their number, so the tree must already hold enough of
  // them for each function.
  double call(const Expression& e) {
    const std::string& f = e.text;
    const std::vector<Expression>& args = e.operands;
    if (f == "TRUE") return 1;
    if (f == "FALSE") return 0;
    // Only the chosen branch is evaluated, so an error in the other one, such as a division by
    // zero, does not surface.
    if (f == "IF") return value(args[0]) != 0 ? value(args[1]) : value(args[2]);
    if (f == "DEFINED") return defined(args[0]);
    if (f == "ABS") return std::fabs(value(args[0]));
    // Rounds toward zero, not down: -2.7 gives -2.
    if (f == "INT") return std::trunc(value(args[0]));
    if (f == "NOT") return value(args[0]) == 0;
    if (f == "SIGN") {
      double v = value(args[0]);
      return (v > 0) - (v < 0);
    }
    if (f == "MOD") {
      double a = value(args[0]), b = value(args[1]);
      if (b == 0) throw EvaluationFailure{kZeroDivide};
      // The remainder takes the sign of the dividend: -7 and 3 give -1.
      return std::fmod(a, b);
    }
    if (f == "ROUND") {
      double v = value(args[0]);
      // The digit count is cut to a whole number and clamped while still a double, since
      // converting one outside the range of int is undefined.
      return roundHalfAway(v, static_cast<int>(std::clamp(std::trunc(value(args[1])), -400.0, 400.0)));
    }
    if (f == "AND" || f == "OR") {
      bool all = true, any = false;
      // There is no early exit: an error in a later argument fails the call even when an earlier
      // one has settled the answer.
      for (const Expression& arg : args) {
        bool truth = value(arg) != 0;
        all = all && truth;
        any = any || truth;
      }
      return f == "AND" ? all : any;
    }
    return aggregate(f, args);
  }

  // Goes through collect rather than value, so a range of cells counts as defined although it has
  // no single value. The numbers are dropped; only whether a failure was thrown matters.
  double defined(const Expression& e) {
    try {
      std::vector<double> ignored;
      collect(e, ignored);
      return 1;
    } catch (const EvaluationFailure&) {
      return 0;
    }
  }

  double aggregate(const std::string& f, const std::vector<Expression>& args) {
    std::vector<double> values;
    for (const Expression& arg : args) collect(arg, values);
    if (f == "COUNT") return static_cast<double>(values.size());
    if (f == "SUM") return std::accumulate(values.begin(), values.end(), 0.0);
    if (f == "AVERAGE") {
      if (values.empty()) throw EvaluationFailure{kZeroDivide};
      return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    }
    // PRODUCT, MIN and MAX of no numbers give 0; this also keeps the dereferences below from
    // reading the end iterator.
    if (values.empty()) return 0;
    if (f == "PRODUCT") {
      return std::accumulate(values.begin(), values.end(), 1.0, [](double a, double b) { return a * b; });
    }
    if (f == "MIN") return *std::min_element(values.begin(), values.end());
    return *std::max_element(values.begin(), values.end());  // MAX
  }

  // Values of a list argument: a cell reference gives the numbers of its
  // cells, anything else its own value.
  void collect(const Expression& e, std::vector<double>& out) {
    if (e.type != Expression::Type::Reference) {
      out.push_back(value(e));
      return;
    }
    const TableContext& table = requireTable();
    const CellReference& ref = e.reference;
    if (ref.direction != CellReference::Direction::None) return collectInDirection(table, ref.direction, out);
    // Only a single cell must exist. A range is clipped to the table instead, and one wholly
    // outside adds nothing.
    if (ref.single()) checkInTable(table, e);
    // A last row or cell of 0 means up to the table's edge. The cell limit is taken anew for each
    // row, as rows may differ in length.
    int lastRow = ref.lastRow == 0 ? table.rowCount() : std::min(ref.lastRow, table.rowCount());
    for (int row = std::max(ref.firstRow, 1); row <= lastRow; ++row) {
      int lastCell = ref.lastCell == 0 ? table.cellCount(row) : std::min(ref.lastCell, table.cellCount(row));
      for (int cell = std::max(ref.firstCell, 1); cell <= lastCell; ++cell) {
        // The field's own cell holds its previous result, never an input.
        if (row == table.currentRow() && cell == table.currentCell()) continue;
        CellNumber number = readCellNumber(table.cellText(row, cell), conventions_);
        if (number.found) out.push_back(number.value);
      }
    }
  }

  // Word's rule for ABOVE, BELOW, LEFT and RIGHT: from the field's cell
  // outwards, cells without a number are passed over until the first number;
  // from there the run goes on while cells hold a number alone, and ends at
  // the first blank, text or mixed cell.
  void collectInDirection(const TableContext& table, CellReference::Direction direction, std::vector<double>& out) {
    int row = table.currentRow(), cell = table.currentCell();
    int rowStep = 0, cellStep = 0;
    switch (direction) {
      case CellReference::Direction::Above: rowStep = -1; break;
      case CellReference::Direction::Below: rowStep = 1; break;
      case CellReference::Direction::Left: cellStep = -1; break;
      default: cellStep = 1; break;
    }
    bool started = false;
    for (row += rowStep, cell += cellStep; row >= 1 && row <= table.rowCount() && cell >= 1;
         row += rowStep, cell += cellStep) {
      // A row too short to reach this column counts as a cell without a number when moving up or
      // down: passed over before the first number, the end of the run after it. Moving right, it
      // is the end of the row.
      if (cell > table.cellCount(row)) {
        if (cellStep != 0) break;
        if (started) break;
        continue;
      }
      CellNumber number = readCellNumber(table.cellText(row, cell), conventions_);
      // The first cell needs only to contain a number, later ones must hold nothing else. With 10,
      // 20 and a heading above the field, ABOVE collects 10 and 20 and stops at the heading.
      if (!started) {
        if (!number.found) continue;
        started = true;
      } else if (!number.alone) {
        break;
      }
      out.push_back(number.value);
    }
  }

  // A reference used as an operand must name one cell; a range is an error here. Unlike in
  // collect, the field's own cell is not skipped and a cell without a number is not left out.
  double cellValue(const Expression& e) {
    const TableContext& table = requireTable();
    if (!e.reference.single()) throw EvaluationFailure{"!Syntax Error, " + e.text};
    checkInTable(table, e);
    return readCellNumber(table.cellText(e.reference.firstRow, e.reference.firstCell), conventions_).value;
  }

  const TableContext& requireTable() const {
    if (table_ == nullptr) throw EvaluationFailure{"!The Formula Not In Table"};
    return *table_;
  }

  static void checkInTable(const TableContext& table, const Expression& e) {
    int row = e.reference.firstRow;
    // The row is tested first, so the cell count is asked only for a row within the table's row
    // count.
    if (row > table.rowCount() || e.reference.firstCell > table.cellCount(row)) {
      throw EvaluationFailure{"!" + e.text + " Is Not In Table"};
    }
  }

  // Null for a formula outside a table, which fails only once a reference is actually evaluated.
  const TableContext* table_;
  const NumberConventions& conventions_;
};

}  // namespace

FormulaValue evaluateExpression(const Expression& expression, const TableContext* table,
                                const NumberConventions& conventions) {
  FormulaValue result;
  try {
    // When evaluation throws, the assignment never happens and number keeps its initial value, so
    // error must be looked at first.
    result.number = Evaluator(table, conventions).value(expression);
  } catch (const EvaluationFailure& failure) {
    result.error = failure.text;
  }
  return result;
}

}  // namespace word::fields

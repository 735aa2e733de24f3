// Per-row cost of calculated fields in a filled table: writing one formula
// field a row, then finding, evaluating and rewriting every field with a
// totals row summing the column, at 1,000 and at 10,000 rows. The ratio of
// the per-row costs shows whether the work grows faster than the table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "word/fields/field_code.h"

namespace {

const std::string kNbsp = "\u00A0";

// Cell texts kept beside the XML, as the engine keeps its table model.
class ColumnTable : public word::fields::TableContext {
 public:
  explicit ColumnTable(const std::vector<std::string>& amounts) : amounts_(amounts) {}
  int rowCount() const override { return static_cast<int>(amounts_.size()); }
  int cellCount(int) const override { return 2; }
  std::string cellText(int row, int cell) const override {
    return cell == 1 ? "Article" : amounts_[static_cast<std::size_t>(row - 1)];
  }
  int currentRow() const override { return row_; }
  int currentCell() const override { return 2; }
  void at(int row) { row_ = row; }

 private:
  const std::vector<std::string>& amounts_;
  int row_ = 1;
};

struct Timing {
  double writeNs;
  double updateNs;
};

double nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

Timing run(int rows) {
  const word::NumberConventions conventions;
  pugi::xml_document document;
  pugi::xml_node body = document.append_child("w:body");
  pugi::xml_node table = body.append_child("w:tbl");
  pugi::xml_document rPrHolder;
  pugi::xml_node rPr = rPrHolder.append_child("w:rPr");
  rPr.append_child("w:b");

  auto start = std::chrono::steady_clock::now();
  for (int row = 1; row <= rows + 1; ++row) {
    pugi::xml_node tr = table.append_child("w:tr");
    tr.append_child("w:tc").append_child("w:p");
    pugi::xml_node p = tr.append_child("w:tc").append_child("w:p");
    std::string code = row <= rows ? "=" + std::to_string(row) + ",5 \\# \"#" + kNbsp + "##0,00\""
                                   : "=SUM(ABOVE) \\# \"#" + kNbsp + "##0,00\"";
    word::fields::writeField(p, code, "", rPr);
  }
  double writeNs = nanosecondsSince(start);

  std::vector<std::string> amounts(static_cast<std::size_t>(rows) + 1);
  ColumnTable context(amounts);
  start = std::chrono::steady_clock::now();
  std::vector<word::fields::FieldRef> fields = word::fields::findFields(body);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!word::fields::isCalculated(fields[i].code)) continue;
    context.at(static_cast<int>(i) + 1);
    amounts[i] = word::fields::evaluate(fields[i].code, &context, conventions);
    word::fields::setResult(fields[i], amounts[i]);
  }
  double updateNs = nanosecondsSince(start);
  if (fields.size() != static_cast<std::size_t>(rows + 1)) std::printf("unexpected field count\n");
  if (amounts.back().empty() || amounts.back()[0] == '!') std::printf("bad total %s\n", amounts.back().c_str());
  return {writeNs / (rows + 1), updateNs / (rows + 1)};
}

// The fastest of a few runs, the one least disturbed by other work.
Timing best(int rows) {
  Timing result = run(rows);
  for (int i = 0; i < 4; ++i) {
    Timing t = run(rows);
    result.writeNs = std::min(result.writeNs, t.writeNs);
    result.updateNs = std::min(result.updateNs, t.updateNs);
  }
  return result;
}

}  // namespace

int main() {
  Timing small = best(1000);
  Timing large = best(10000);
  std::printf("writeField per row:          %8.0f ns at 1,000   %8.0f ns at 10,000   ratio %.2f\n", small.writeNs,
              large.writeNs, large.writeNs / small.writeNs);
  std::printf("find+evaluate+set per row:   %8.0f ns at 1,000   %8.0f ns at 10,000   ratio %.2f\n", small.updateNs,
              large.updateNs, large.updateNs / small.updateNs);
  return 0;
}

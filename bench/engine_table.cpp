// Fills a table the way the merger does (per record: a row below the last
// one written, then per cell: Expand, Cell(row, col).Select, the cell above
// read, a text put; a formula in one column), then Fields.Update with a
// =SUM(ABOVE) totals row and SaveAs: per-row cost at 10,000 rows against
// 1,000 rows.
#include <chrono>
#include <cstdio>
#include <string>

#include "docx_builder.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/fields.h"
#include "word/selection.h"
#include "word/table.h"

namespace {

std::string field(const std::string& code) {
  return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + code +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>0</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

std::string templateBody() {
  std::string xml = testsupport::p("Lines:$$table condition=\"Line:Order=Order:Id\"$$");
  std::string table = testsupport::table(
      {{"Id", "Name", "Qty", "Price", "Code"},
       {"$$Line:Id$$", "$$Line:Name$$", "$$Line:Qty$$", "$$Line:Price#\\# \"# ##0,00\"$$", "$$Line:Code$$"},
       {"Total", "", "TOTALQTY", "", ""}});
  const std::string totals = testsupport::p("TOTALQTY");
  table.replace(table.find(totals), totals.size(), field("=SUM(ABOVE)"));
  return xml + table + testsupport::p("$$fin$$ End.");
}

bool find(word::Selection& selection, const std::string& pattern) {
  word::Find& find = selection.Find();
  find.ClearFormatting();
  find.Text(pattern);
  find.MatchWildcards(true);
  word::ExecuteOptions options;
  options.Wrap = word::wdFindContinue;
  return find.Execute(options);
}

void insertRowBelow(word::Selection& selection) {
  const int r = static_cast<int>(selection.Information(word::wdEndOfRangeRowNumber));
  const long m = selection.Information(word::wdMaximumNumberOfRows);
  if (r < m) {
    selection.Rows().Add(selection.Tables(1).Rows(r + 1));
    selection.Tables(1).Rows(static_cast<int>(selection.Information(word::wdEndOfRangeRowNumber)) + 1).Select();
  } else {
    selection.MoveRight(word::wdCell, selection.Rows(1).Cells().Count());
    selection.Rows(1).Select();
  }
}

void writeCell(word::Selection& selection, int row, int column, const std::string& value, bool formula) {
  selection.Expand(word::wdTable);
  word::Table table = selection.Tables().Item(1);
  table.Cell(row, column).Select();
  table.Cell(row - 1, column).Select();
  if (selection.Text().find("$$multival") != std::string::npos) return;
  word::Cell cell = table.Cell(row, column);
  cell.Select();
  if (!formula) {
    selection.Text(value);
    return;
  }
  selection.Text("");
  cell.Formula("=" + value, "#\u00A0##0,00");
}

double secondsPerRow(const std::string& path, const std::string& out, int records) {
  word::Application app;
  auto document = app.Documents().Open(path);
  document->Activate();
  word::Selection& selection = app.Selection();
  document->Select();
  const auto start = std::chrono::steady_clock::now();
  const char* names[] = {"Id", "Name", "Qty", "Price", "Code"};
  for (int n = 0; n < records; ++n) {
    const std::string values[] = {std::to_string(n + 1), "Item " + std::to_string(n + 1), std::to_string(n % 17),
                                  std::to_string(n % 1000) + ",5", "C" + std::to_string(n)};
    if (n > 0 && selection.Information(word::wdWithInTable)) insertRowBelow(selection);
    for (int c = 0; c < 5; ++c) {
      if (n == 0) {
        if (!find(selection, c == 3 ? "($$)Line:Price#?*($$)" : std::string("($$)Line:") + names[c] + "($$)")) continue;
        if (c == 3) {
          selection.Expand(word::wdTable);
          word::Cell cell = selection.Tables().Item(1).Cell(2, 4);
          cell.Select();
          selection.Text("");
          cell.Formula("=" + values[c], "#\u00A0##0,00");
        } else {
          selection.Text(values[c]);
        }
      } else {
        writeCell(selection, 2 + n, c + 1, values[c], c == 3);
      }
    }
  }
  document->Fields().Update();
  document->SaveAs(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  document->Close(0);
  return seconds / records;
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  const std::string path = (dir / "template.docx").string();
  testsupport::writeDocx(path, templateBody());
  const std::string out = (dir / "out.docx").string();
  const double small = secondsPerRow(path, out, 1000);
  const double large = secondsPerRow(path, out, 10000);
  std::printf(
      "table fill + Fields.Update + SaveAs, per row: %.1f us at 1,000 rows, %.1f us at 10,000 rows, ratio %.2f "
      "(target <= 1.5)\n",
      small * 1e6, large * 1e6, large / small);
  std::printf("10,000 rows in %.0f ms (%.0f rows per second)\n", large * 1e4 * 1e3, 1 / large);
  const std::string text = testsupport::visibleText(out);
  std::printf("check: last item %s, totals row %s\n",
              text.find("Item 10000") != std::string::npos ? "present" : "MISSING",
              text.find("Total") != std::string::npos ? "present" : "MISSING");
  return 0;
}

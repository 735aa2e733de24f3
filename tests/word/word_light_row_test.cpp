// Inserted rows that hold only plain text are kept without XML of their own
// and written out from their row's pattern: what they show, what every
// operation does on them and what is saved must be what the XML rows give.
#include <gmock/gmock.h>

#include "word/fields.h"
#include "word/table.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using wordtest::run;

namespace {

// Fills inserted rows through the selection and compares the document's content and saved XML with
// rows that first took a text needing XML. The small builders nest from paragraph to cell, row and
// table; LightRowTest runs its two tests over the entries of kShapes, while LightRowEditTest
// starts from one filled table and then searches, computes, inserts and saves. In the expected
// contents a cell ends in "\r\a", and a row adds one more "\r\a" after its last cell.
std::string cell(const std::string& content, const std::string& properties = "<w:tcW w:w=\"1000\" w:type=\"dxa\"/>") {
  return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + content + "</w:tc>";
}
std::string para(const std::string& text, const std::string& runProperties = {}, const std::string& pPr = {}) {
  return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + run(text, runProperties) + "</w:p>";
}
std::string tbl(const std::string& rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; }

struct Shape {
  const char* name;
  std::string body;  // a table whose second row is the one rows are inserted after
};

// Found by GoogleTest through argument-dependent lookup; without it a failing case would print the
// struct's raw bytes instead of its name.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

std::string twoCellRow(const std::string& a, const std::string& b) { return "<w:tr>" + cell(a) + cell(b) + "</w:tr>"; }

// Has to stay above kShapes: namespace-scope objects are initialised in the order of their
// definitions, and kShapes copies this string.
const std::string kHeader = twoCellRow(para("h1"), para("h2"));

// The place of the template row decides how fill adds rows. With "TotalsRowBelow" a row follows,
// so rows go in before it; in the other shapes the template row is the last of its table, so
// moving past the end appends. "NestedInACell" checks that row numbers and Tables(1) refer to the
// inner table, not the one-row outer one.
const Shape kShapes[] = {
    {"PlainCells", tbl(kHeader + twoCellRow(para("$$a$$"), para("$$b$$")))},
    {"FormattedCellsAndRowProperties",
     tbl(kHeader + "<w:tr w:rsidR=\"00A1\" w14:paraId=\"1A2B\">" +
         "<w:tblPrEx><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPrEx>" + "<w:trPr><w:trHeight w:val=\"500\"/></w:trPr>" +
         cell(para("$$a$$", "<w:b/><w:color w:val=\"FF0000\"/>", "<w:jc w:val=\"right\"/><w:rPr><w:i/></w:rPr>")) +
         cell(para("$$b$$", "", "<w:spacing w:after=\"0\"/>"),
              "<w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:shd w:fill=\"EEEEEE\"/>") +
         "</w:tr>")},
    {"TotalsRowBelow", tbl(kHeader + twoCellRow(para("$$a$$", "<w:u w:val=\"single\"/>"), para("$$b$$")) +
                           twoCellRow(para("Total"), para("$$t$$")))},
    {"NestedInACell",
     tbl("<w:tr>" + cell(para("outer") + tbl(kHeader + twoCellRow(para("$$a$$"), para("$$b$$"))) + para("")) +
         "</w:tr>")},
};

class LightRowTest : public wordtest::EngineTest, public testing::WithParamInterface<Shape> {
 protected:
  // Two records after the template row, each cell written with `put` first
  // when given (a text that needs the row's XML), then with its value.
  std::string fill(const std::string& put) {
    // Opens the document afresh, so two calls in one test do not build on each other.
    open(GetParam().body + para("after"));
    document->Select();
    if (!find("($$)b($$)")) return "template row not found";
    selection().Text("B0");
    const std::vector<std::vector<std::string>> records = {{"a<1> & \"q\"", ""}, {"", "b 2"}};
    for (const auto& record : records) {
      word::Selection& s = selection();
      // Read before the row is added, so r + 1 is the new row's number in both branches. The last
      // write of the previous round left the selection in column 2 of its row, which makes r go
      // from 2 to 3.
      const long r = s.Information(word::wdEndOfRangeRowNumber);
      if (r < s.Information(word::wdMaximumNumberOfRows)) {
        s.Rows().Add(s.Tables(1).Rows(static_cast<int>(r) + 1));
      } else {
        // Moving on by as many cells as the row has runs past the table's end and appends a row.
        s.MoveRight(word::wdCell, s.Rows(1).Cells().Count());
      }
      for (int column = 1; column <= 2; ++column) {
        word::Cell target = s.Tables(1).Cell(static_cast<int>(r) + 1, column);
        if (!put.empty()) {
          target.Select();
          s.Text(put);
        }
        // Selected again because writing `put` changed the selection; the value then replaces the
        // whole cell, `put` included. An empty value clears the cell and leaves the selection in
        // it.
        target.Select();
        s.Text(record[static_cast<std::size_t>(column) - 1]);
      }
    }
    return savedXml();
  }
};

TEST_P(LightRowTest, SavesTheMarkupOfRowsBuiltAsXml) {
  const std::string light = fill("");
  // Taken before the second fill, which reopens the document and would leave nothing to compare
  // with.
  const std::string content = document->Content();
  const std::string built = fill("two\tparts");
  EXPECT_EQ(light, built);
  EXPECT_EQ(content, document->Content());
  // Angle brackets and the ampersand are escaped in the saved text, while double quotes stand as
  // they are.
  EXPECT_THAT(light, HasSubstr("a&lt;1&gt; &amp; \"q\"</w:t>"));
}

TEST_P(LightRowTest, ReadBackAsWritten) {
  fill("");
  const std::string content = document->Content();
  // After "B0" come its cell's end and the row's end. The four marks after the quoted text close
  // its cell, the empty second cell, the row, and the next row's empty first cell.
  EXPECT_THAT(content, HasSubstr("B0\r\a\r\aa<1> & \"q\"\r\a\r\a\r\a\r\ab 2\r\a\r\a"));
  const auto path = dir / "reopened.docx";
  document->SaveAs(path.string());
  word::Application other;
  EXPECT_EQ(other.Documents().Open(path.string())->Content(), content);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LightRowTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

class LightRowEditTest : public wordtest::EngineTest {
 protected:
  // A two-column table whose template row gets `rows` more rows: cell
  // (n, 1) holds "k<n>", cell (n, 2) the number n.
  word::Table filled(int rows) {
    // The heading takes row 1, so "k<n>" ends up in row n + 1. filled(3) gives six rows: the
    // heading, k1 to k4, and Total.
    open(tbl("<w:tr>" + cell(para("key")) + cell(para("n")) + "</w:tr><w:tr>" + cell(para("k1")) + cell(para("1")) +
             "</w:tr><w:tr>" + cell(para("Total")) + cell(para("")) + "</w:tr>") +
         para("after"));
    word::Table table = selection().Tables(1);
    for (int n = 2; n <= rows + 1; ++n) {
      // Row n + 1 is the Total row at this moment, so the new row takes that number and Total
      // moves down by one.
      table.Rows().Add(table.Rows(n + 1));
      table.Cell(n + 1, 1).Select();
      selection().Text("k" + std::to_string(n));
      table.Cell(n + 1, 2).Select();
      selection().Text(std::to_string(n));
    }
    return table;
  }
};

TEST_F(LightRowEditTest, SearchesFindAndReplaceTextInLightCells) {
  filled(3);
  document->Select();
  // The first match is k3 in row 4, which is an inserted row and not the template.
  ASSERT_TRUE(find("k[3-4]"));
  EXPECT_EQ(selection().Text(), "k3");
  EXPECT_EQ(selection().Information(word::wdStartOfRangeRowNumber), 4);
  selection().Text("key three");
  word::Find& f = selection().Find();
  f.ClearFormatting();
  f.Text("k4");
  f.MatchWildcards(true);
  word::ExecuteOptions all;
  all.Wrap = word::wdFindContinue;
  all.ReplaceWith = "four";
  all.Replace = word::wdReplaceAll;
  EXPECT_TRUE(f.Execute(all));
  EXPECT_EQ(document->Content(),
            "key\r\an\r\a\r\ak1\r\a1\r\a\r\ak2\r\a2\r\a\r\akey three\r\a3\r\a\r\afour\r\a4\r\a\r\a"
            "Total\r\a\r\a\r\aafter\r");
}

TEST_F(LightRowEditTest, SumAboveAddsTheLightCells) {
  word::Table table = filled(3);
  // Column 2 above row 6 holds "n", 1, 2, 3 and 4: the heading adds nothing and the sum is 10. The
  // other formula replaces "k4" in column 1, outside the summed column.
  table.Cell(6, 2).Formula("=SUM(ABOVE)");
  table.Cell(5, 1).Formula("=2*3");
  document->Fields().Update();
  table.Cell(6, 2).Select();
  EXPECT_EQ(selection().Text(), "10\r\a");
  table.Cell(5, 1).Select();
  EXPECT_EQ(selection().Text(), "6\r\a");
  EXPECT_THAT(savedXml(), HasSubstr("<w:instrText xml:space=\"preserve\"> =SUM(ABOVE) </w:instrText>"));
}

TEST_F(LightRowEditTest, TextWithBreaksAndPutsAcrossCellsBuildTheRow) {
  word::Table table = filled(2);
  table.Cell(3, 1).Select();
  // "\r\n" counts as one paragraph break, so the cell reads back with a single "\r".
  selection().Text("line 1\r\nline 2");
  table.Cell(3, 1).Select();
  EXPECT_EQ(selection().Text(), "line 1\rline 2\r\a");
  table.Rows(4).Select();
  // A text put over a whole row lands in its first cell and empties the others; the row and its
  // cells remain.
  selection().Text("whole row");
  table.Rows(4).Select();
  EXPECT_EQ(selection().Text(), "whole row\r\a\r\a\r\a");
  EXPECT_EQ(document->Content(),
            "key\r\an\r\a\r\ak1\r\a1\r\a\r\aline 1\rline 2\r\a2\r\a\r\awhole row\r\a\r\a\r\a"
            "Total\r\a\r\a\r\aafter\r");
  const auto path = dir / "reopened.docx";
  document->SaveAs(path.string());
  word::Application other;
  EXPECT_EQ(other.Documents().Open(path.string())->Content(), document->Content());
}

TEST_F(LightRowEditTest, RowsGoInBeforeALightRowAndAfterTheLastOne) {
  word::Table table = filled(2);
  // The new row 4 pushes k3 to row 5 and Total to row 6, which is why the last cell is then (6,
  // 2).
  table.Rows().Add(table.Rows(4));
  table.Cell(4, 1).Select();
  selection().Text("between");
  table.Cell(6, 2).Select();
  // One step from the last cell appends row 7 and enters its first cell, where "appended" is
  // written.
  EXPECT_EQ(selection().MoveRight(word::wdCell, 1), 1);
  EXPECT_EQ(selection().Information(word::wdStartOfRangeRowNumber), 7);
  selection().Text("appended");
  EXPECT_EQ(document->Content(),
            "key\r\an\r\a\r\ak1\r\a1\r\a\r\ak2\r\a2\r\a\r\abetween\r\a\r\a\r\ak3\r\a3\r\a\r\a"
            "Total\r\a\r\a\r\aappended\r\a\r\a\r\aafter\r");
}

}  // namespace

// Tables: Information, rows and cells, inserting rows, merged and nested tables.
#include <gmock/gmock.h>

#include "word/table.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using wordtest::failureNumber;
using wordtest::run;

namespace {

// Builds tables as markup, moves the selection into them by searching for a keyword, and checks
// the positions, contents and saved XML that the table members give. where() gathers the position
// numbers that many tests compare after a move or an insertion. Rows, columns and tables count
// from 1, within the innermost table around the selection. The later tests cover failures: members
// that do not exist, and handles whose table has been removed.
std::string cell(const std::string& content, const std::string& properties = "<w:tcW w:w=\"1000\" w:type=\"dxa\"/>") {
  return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + content + "</w:tc>";
}
std::string para(const std::string& text, const std::string& runProperties = {}) {
  return "<w:p>" + run(text, runProperties) + "</w:p>";
}
// Row properties go before the cells, as the w:tr schema requires, and the element is left out
// when there are none.
std::string row(const std::string& cells, const std::string& rowProperties = {}) {
  return "<w:tr>" + (rowProperties.empty() ? "" : "<w:trPr>" + rowProperties + "</w:trPr>") + cells + "</w:tr>";
}
std::string tbl(const std::string& rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; }

// Header, template row (bold, high), totals row (italic).
const std::string kMergeTable = para("before") +
                                tbl(row(cell(para("Id")) + cell(para("Name"))) +
                                    row(cell(para("$$Line:Id$$", "<w:b/>")) + cell(para("$$Line:Name$$", "<w:b/>")),
                                        "<w:trHeight w:val=\"500\"/>") +
                                    row(cell(para("Total", "<w:i/>")) + cell(para("$$Doc:Total$$", "<w:i/>")))) +
                                para("after");

class TableTest : public wordtest::EngineTest {
 protected:
  long info(int type) { return selection().Information(type); }
  // In order: inside a table or not, first row, last row, number of rows, first column. Outside a
  // table this gives 0 and then -1 four times.
  std::vector<long> where() {
    return {info(word::wdWithInTable), info(word::wdStartOfRangeRowNumber), info(word::wdEndOfRangeRowNumber),
            info(word::wdMaximumNumberOfRows), info(word::wdStartOfRangeColumnNumber)};
  }
};

TEST_F(TableTest, InformationInsideAndOutsideNestedTables) {
  const std::string nested =
      tbl(row(cell(para("n11")) + cell(para("n12"))) + row(cell(para("n21")) + cell(para("n22"))) +
          row(cell(para("n31")) + cell(para("$$deep$$"))));
  // The cell with the nested table ends in a paragraph, which WordprocessingML requires of a cell.
  open(para("$$out$$") +
       tbl(row(cell(para("a")) + cell(para("b"))) + row(cell(para("c")) + cell(nested + para("$$outer$$")))) +
       para("$$after$$"));
  document->Select();
  ASSERT_TRUE(find("($$)out($$)"));
  EXPECT_EQ(where(), (std::vector<long>{0, -1, -1, -1, -1}));
  ASSERT_TRUE(find("($$)deep($$)"));
  // Row 3 of 3, column 2 of the inner table; the next match, in the cell around it, gives row 2 of
  // 2 of the outer one.
  EXPECT_EQ(where(), (std::vector<long>{1, 3, 3, 3, 2}));
  ASSERT_TRUE(find("($$)outer($$)"));
  EXPECT_EQ(where(), (std::vector<long>{1, 2, 2, 2, 2}));
  ASSERT_TRUE(find("($$)after($$)"));
  EXPECT_EQ(where(), (std::vector<long>{0, -1, -1, -1, -1}));
  // A nested table's text stands inline in its cell: "c" ends its own cell, then "n11" follows
  // directly.
  EXPECT_THAT(document->Content(), testing::StartsWith("$$out$$\ra\r\ab\r\a\r\ac\r\an11\r\a"));
}

TEST_F(TableTest, MergedCellsKeepWordsNumbering) {
  // row 1: one cell spanning two columns; rows 2-3: a vertical merge in column 1
  open(tbl(row(cell(para("$$wide$$"), "<w:gridSpan w:val=\"2\"/>")) +
           row(cell(para("m"), "<w:vMerge w:val=\"restart\"/>") + cell(para("$$r2$$"))) +
           row(cell(para(""), "<w:vMerge/>") + cell(para("$$r3$$")))));
  document->Select();
  ASSERT_TRUE(find("($$)wide($$)"));
  // The wide cell is column 1 and the only cell of its row, although it spans two grid columns.
  EXPECT_EQ(where(), (std::vector<long>{1, 1, 1, 3, 1}));
  EXPECT_EQ(selection().Rows(1).Cells().Count(), 1);
  ASSERT_TRUE(find("($$)r3($$)"));
  // The continued cell of the vertical merge still counts as column 1, so the keyword beside it is
  // in column 2.
  EXPECT_EQ(where(), (std::vector<long>{1, 3, 3, 3, 2}));
  EXPECT_EQ(selection().Tables(1).Cell(3, 2).ColumnIndex(), 2);
}

TEST_F(TableTest, TablesDirectlyAfterTablesAreCountedApart) {
  open(testsupport::table({{"a"}, {"b"}}) + testsupport::table({{"$$c$$"}}));
  document->Select();
  ASSERT_TRUE(find("($$)c($$)"));
  // Counted as one table, the keyword would be in row 3 of 3 instead of row 1 of 1.
  EXPECT_EQ(where(), (std::vector<long>{1, 1, 1, 1, 1}));
}

TEST_F(TableTest, RowsAddInTheMiddleCopiesTheRowAboveAndKeepsTheTotalsLast) {
  open(kMergeTable);
  document->Select();
  ASSERT_TRUE(find("($$)Line:Name($$)"));
  selection().Text("first");
  ASSERT_EQ(info(word::wdEndOfRangeRowNumber), 2);
  ASSERT_EQ(info(word::wdMaximumNumberOfRows), 3);

  for (int record = 0; record < 2; ++record) {
    // Read before the insertion, so r + 1 is the new row: 3 in the first round, 4 in the second.
    // Writing into that row at the end of a round makes it the starting point of the next.
    const int r = static_cast<int>(info(word::wdEndOfRangeRowNumber));
    selection().Rows().Add(selection().Tables(1).Rows(r + 1));
    selection().Tables(1).Rows(static_cast<int>(info(word::wdEndOfRangeRowNumber)) + 1).Select();
    // Widens the selection to the whole table, so the cell written next is reached through the
    // table and not through the selected row.
    selection().Expand(word::wdTable);
    word::Table table = selection().Tables().Item(1);
    table.Cell(r + 1, 2).Select();
    selection().Text("rec" + std::to_string(record));
  }
  EXPECT_EQ(where(), (std::vector<long>{1, 4, 4, 5, 2}));
  word::Table table = selection().Tables(1);
  EXPECT_EQ(table.Rows().Count(), 5);
  table.Cell(5, 1).Select();
  EXPECT_EQ(selection().Text(), "Total\r\a");
  table.Rows(4).Select();
  // The first cell is empty: a new row takes over the formatting of the row above, not its text.
  EXPECT_EQ(selection().Text(), "\r\arec1\r\a\r\a");

  const std::string xml = savedXml();
  EXPECT_THAT(xml, HasSubstr("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">rec1</w:t></w:r>"));
  std::size_t high = 0;
  for (std::size_t at = xml.find("w:trHeight"); at != std::string::npos; at = xml.find("w:trHeight", at + 1)) ++high;
  // The template row and its two copies each carry the row height; the heading and the totals row
  // have none.
  EXPECT_EQ(high, 3u);
  EXPECT_LT(xml.find("rec1"), xml.find("Total"));
}

TEST_F(TableTest, MoveRightPastTheLastCellAppendsARowAndEntersIt) {
  open(tbl(row(cell(para("h1")) + cell(para("h2"))) +
           row(cell(para("$$a$$", "<w:b/>")) + cell(para("$$b$$", "<w:b/>")))) +
       para("after"));
  document->Select();
  ASSERT_TRUE(find("($$)b($$)"));
  selection().Text("B");
  const int cells = selection().Rows(1).Cells().Count();
  // Two steps from the last cell: the first appends row 3 and enters its first cell, the second
  // goes on to column 2.
  EXPECT_EQ(selection().MoveRight(word::wdCell, cells), cells);
  EXPECT_EQ(where(), (std::vector<long>{1, 3, 3, 3, 2}));
  selection().Rows(1).Select();
  EXPECT_EQ(selection().Text(), "\r\a\r\a\r\a");
  selection().Tables(1).Cell(3, 1).Select();
  selection().Text("new");
  EXPECT_EQ(document->Content(), "h1\r\ah2\r\a\r\a$$a$$\r\aB\r\a\r\anew\r\a\r\a\r\aafter\r");
  // The new cell's run is bold like the one above it, though that cell's "$$a$$" was not copied.
  EXPECT_THAT(savedXml(), HasSubstr("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">new</w:t>"));
}

TEST_F(TableTest, RowsAddWithoutBeforeRowAppendsAndStartsAVerticalMergeOnlyWhereItGoesOn) {
  open(tbl(row(cell(para("a"), "<w:vMerge w:val=\"restart\"/>") + cell(para("b"))) +
           row(cell(para(""), "<w:vMerge/>") + cell(para("c")))));
  word::Table table = selection().Tables(1);
  table.Rows().Add(table.Rows(2));  // inside the merge: it goes on
  table.Rows().Add();               // after the last row: no merge
  EXPECT_EQ(table.Rows().Count(), 4);
  const std::string xml = savedXml();
  std::size_t merges = 0;
  for (std::size_t at = xml.find("<w:vMerge"); at != std::string::npos; at = xml.find("<w:vMerge", at + 1)) ++merges;
  // The two original merge cells and the one inserted between them make three; the row appended at
  // the end adds none, since no merge goes on below it.
  EXPECT_EQ(merges, 3u);
}

TEST_F(TableTest, CopyingACellsTextCopiesItsContent) {
  open(tbl(row(cell(para("$$multival x$$") + para("second"))) +
           row(cell(para("old") + tbl(row(cell(para("inner")))) + para("")))));
  word::Table table = selection().Tables(1);
  table.Cell(1, 1).Select();
  const std::string copied = selection().Text();
  EXPECT_EQ(copied, "$$multival x$$\rsecond\r\a");
  table.Cell(2, 1).Select();
  // After "inner" come the end of its cell and of its row; the third mark closes the outer cell
  // with its empty last paragraph.
  EXPECT_EQ(selection().Text(), "old\rinner\r\a\r\a\r\a");
  selection().Text(copied);
  table.Cell(2, 1).Select();
  // The copied text ends in the cell's own end mark. Putting it back must not add a second one,
  // and the nested table goes with the old content.
  EXPECT_EQ(selection().Text(), copied);
  EXPECT_EQ(document->Content(), "$$multival x$$\rsecond\r\a\r\a$$multival x$$\rsecond\r\a\r\a");
}

TEST_F(TableTest, EmptyPutOnACellClearsItAndLeavesAnInsertionPointInIt) {
  open(testsupport::table({{"a", "keep"}, {"x y", "z"}}));
  word::Table table = selection().Tables(1);
  table.Cell(2, 1).Select();
  selection().Text("");
  // Still row 2, column 1, so the next text goes into the cleared cell and leaves "z" beside it
  // alone.
  EXPECT_EQ(where(), (std::vector<long>{1, 2, 2, 2, 1}));
  selection().Text("v");
  EXPECT_EQ(document->Content(), "a\r\akeep\r\a\r\av\r\az\r\a\r\a");
}

TEST_F(TableTest, MembersThatDoNotExistFail) {
  open(para("$$out$$") + testsupport::table({{"a", "b"}}));
  EXPECT_EQ(failureNumber([&] { selection().Tables(1); }), 5941);
  EXPECT_EQ(failureNumber([&] { selection().Rows(); }), 5941);
  // Counting tables outside a table gives 0; asking for the first one there is what fails.
  EXPECT_EQ(selection().Tables().Count(), 0);
  document->Select();
  ASSERT_TRUE(find("a"));
  word::Table table = selection().Tables(1);
  EXPECT_EQ(failureNumber([&] { selection().Tables(2); }), 5941);
  EXPECT_EQ(failureNumber([&] { table.Cell(2, 1); }), 5941);
  // The table has one row of two cells, so this is one column too far, as the call before it was
  // one row too far.
  EXPECT_EQ(failureNumber([&] { table.Cell(1, 3); }), 5941);
  EXPECT_EQ(failureNumber([&] { table.Rows(0); }), 5941);
  EXPECT_EQ(failureNumber([&] { table.Rows(1).Cells()(3); }), 5941);
  EXPECT_EQ(failureNumber([&] { selection().Rows(2); }), 5941);
  // An unknown information type has its own error number, apart from the 5941 of missing members.
  EXPECT_EQ(failureNumber([&] { selection().Information(99); }), 4120);
}

TEST_F(TableTest, ExpandSelectsTheWholeTable) {
  open(para("p") + testsupport::table({{"a", "b"}, {"$$c$$", "d"}}) + para("q"));
  document->Select();
  ASSERT_TRUE(find("($$)c($$)"));
  selection().Expand(word::wdTable);
  EXPECT_EQ(selection().Text(), "a\r\ab\r\a\r\a$$c$$\r\ad\r\a\r\a");
  // The range now starts in row 1 and ends in row 2, so the two row numbers differ here.
  EXPECT_EQ(where(), (std::vector<long>{1, 1, 2, 2, 1}));
  EXPECT_EQ(selection().Rows().Count(), 2);
}

TEST_F(TableTest, HandlesOfANestedTableFailOnceItsCellIsCleared) {
  open(tbl(row(cell(tbl(row(cell(para("$$in$$")))) + para("outer")))));
  document->Select();
  ASSERT_TRUE(find("($$)in($$)"));
  // Both handles are taken while the selection is in the inner table. The search for "outer" then
  // moves it out, so that Tables(1) gives the surrounding table.
  word::Table inner = selection().Tables(1);
  word::Row innerRow = selection().Rows(1);
  ASSERT_TRUE(find("outer"));
  word::Table outer = selection().Tables(1);
  outer.Cell(1, 1).Select();
  EXPECT_EQ(selection().Text(), "$$in$$\r\a\r\aouter\r\a");
  selection().Text("");
  // Clearing the outer cell removed the nested table, so using either old handle fails with 5825,
  // while the outer table's handle keeps working.
  EXPECT_EQ(failureNumber([&] { inner.Rows().Count(); }), 5825);
  EXPECT_EQ(failureNumber([&] { innerRow.Index(); }), 5825);
  EXPECT_EQ(outer.Rows().Count(), 1);
  EXPECT_EQ(document->Content(), "\r\a\r\a");
}

}  // namespace

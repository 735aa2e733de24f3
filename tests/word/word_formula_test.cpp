// Cell.Formula and Fields.Update on the document model.
#include <gmock/gmock.h>

#include "word/fields.h"
#include "word/table.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using wordtest::run;

namespace {

const std::string kNbsp = "\u00A0";

std::string field(const std::string& code, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + code +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

class FormulaTest : public wordtest::EngineTest {};

TEST_F(FormulaTest, FormulaReplacesTheCellByAFieldShowingItsResult) {
  open(testsupport::table({{"Amount"}}) + "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" +
       run("$$Line:Price#format$$ and more", "<w:b/>") + "</w:p><w:p/></w:tc></w:tr></w:tbl>");
  document->Select();
  ASSERT_TRUE(find("($$)Line:Price#?*($$)"));
  selection().Expand(word::wdTable);
  word::Cell cell = selection().Tables().Item(1).Cell(1, 1);
  cell.Select();
  selection().Text("");
  cell.Formula("=1234,5", "#" + kNbsp + "##0,00");
  cell.Select();
  EXPECT_EQ(selection().Text(), "1" + kNbsp + "234,50\r\a");
  EXPECT_EQ(document->Fields().Count(), 1);

  const std::string xml = savedXml();
  EXPECT_THAT(xml, HasSubstr("=1234,5 \\# \"#" + kNbsp + "##0,00\""));
  EXPECT_THAT(xml, HasSubstr("<w:jc w:val=\"right\"/>"));
  EXPECT_THAT(xml, HasSubstr("<w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/>"));
  EXPECT_THAT(xml, testing::Not(HasSubstr("and more")));
}

TEST_F(FormulaTest, UpdateSumsTheRowsInsertedAboveATotalsRow) {
  word::Application& a = app;
  a.setNumberConventions(word::NumberConventions::decimalPoint());
  open("<w:tbl><w:tr><w:tc><w:p>" + run("Qty") +
       "</w:p></w:tc></w:tr>"
       "<w:tr><w:tc><w:p>" +
       run("$$Line:Qty$$") +
       "</w:p></w:tc></w:tr>"
       "<w:tr><w:tc><w:p>" +
       field("=SUM(ABOVE) \\# \"#,##0.00\"", "0.00") + "</w:p></w:tc></w:tr></w:tbl>" + "<w:p>" + field("PAGE", "7") +
       "</w:p>");
  document->Select();
  ASSERT_TRUE(find("($$)Line:Qty($$)"));
  selection().Text("");
  word::Table table = selection().Tables(1);
  table.Cell(2, 1).Formula("=1000.25");
  for (int record = 0; record < 3; ++record) {
    const int r = static_cast<int>(selection().Information(word::wdEndOfRangeRowNumber));
    selection().Rows().Add(table.Rows(r + 1));
    table.Rows(r + 1).Select();
    table.Cell(r + 1, 1).Select();
    selection().Text("");
    table.Cell(r + 1, 1).Formula("=" + std::to_string(record + 1), "0");
  }
  document->Fields().Update();
  EXPECT_EQ(document->Content(), "Qty\r\a\r\a1000.25\r\a\r\a1\r\a\r\a2\r\a\r\a3\r\a\r\a1,006.25\r\a\r\a7\r");
  EXPECT_EQ(document->Fields().Count(), 6);
  savedXml();
  EXPECT_THAT(testsupport::visibleText(dir / "saved.docx"), HasSubstr("1,006.25"));
}

// A formula no syntax of ours reads (another word processor's, or a broken
// one) keeps what it showed; one that reads but cannot be computed shows
// Word's error text.
TEST_F(FormulaTest, AnUnreadableFormulaKeepsItsResultAndAnUncomputableOneShowsTheError) {
  open("<w:p>" + field("=1/", "old") + "</w:p><w:p>" + field("=(2", "kept") + "</w:p><w:p>" + field("=1/0", "x") +
       "</w:p>");
  document->Fields().Update();
  EXPECT_EQ(document->Content(), "old\rkept\r!Zero Divide\r");
}

}  // namespace

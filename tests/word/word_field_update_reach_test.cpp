// Fields.Update reaches every field of the main text, also those in markup
// the text index does not enter, and those written after the document opened.
#include <gmock/gmock.h>

#include "word/fields.h"
#include "word/table.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using testing::Not;
using wordtest::run;

namespace {

// Callers pass "old" as the stored result, a text that occurs nowhere else in these documents, so
// its absence after the update shows the field was reached.
std::string field(const std::string& code, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + code +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// One way of placing a field in the main text: `body` is a complete paragraph. `name` also becomes
// the end of the test's name, so it must be unique and made of letters, digits or underscores.
struct Placement {
  const char* name;
  std::string body;
};

// googletest finds this function by argument type and prints the name instead of the bytes of the
// struct.
void PrintTo(const Placement& placement, std::ostream* os) { *os << placement.name; }

class FieldUpdateReachTest : public wordtest::EngineTest, public testing::WithParamInterface<Placement> {};

TEST_P(FieldUpdateReachTest, TheResultIsRecalculated) {
  // The plain paragraphs on both sides give the field neighbours, so it is neither first nor last
  // in the text.
  open("<w:p>" + run("before") + "</w:p>" + GetParam().body + "<w:p>" + run("after") + "</w:p>");
  document->Fields().Update();
  const std::string xml = savedXml();
  // =1+2 needs no settings or other parts, so a missing 3 points to the placement and not to the
  // calculation.
  EXPECT_THAT(xml, HasSubstr(">3</w:t>"));
  EXPECT_THAT(xml, Not(HasSubstr("old")));
}

// SimpleField keeps its code in an attribute; the others, after the plain paragraph, put an
// element between the paragraph and the field's runs.
INSTANTIATE_TEST_SUITE_P(
    Placements, FieldUpdateReachTest,
    testing::Values(
        Placement{"Paragraph", "<w:p>" + field("=1+2", "old") + "</w:p>"},
        Placement{"SimpleField", "<w:p><w:fldSimple w:instr=\" =1+2 \">" + run("old") + "</w:fldSimple></w:p>"},
        Placement{"Hyperlink", "<w:p><w:hyperlink w:anchor=\"x\">" + field("=1+2", "old") + "</w:hyperlink></w:p>"},
        Placement{"InlineContentControl",
                  "<w:p><w:sdt><w:sdtPr/><w:sdtContent>" + field("=1+2", "old") + "</w:sdtContent></w:sdt></w:p>"},
        Placement{"SmartTag", "<w:p><w:smartTag w:element=\"x\">" + field("=1+2", "old") + "</w:smartTag></w:p>"},
        Placement{"MathZone", "<w:p><m:oMath>" + field("=1+2", "old") + "</m:oMath></w:p>"}),
    [](const testing::TestParamInfo<Placement>& test) { return test.param.name; });

class FieldUpdateAfterEditsTest : public wordtest::EngineTest {};

// Inserted rows start bare, and a put into such a cell takes a short way: a
// number put there, and a formula written into another, both count.
TEST_F(FieldUpdateAfterEditsTest, FormulasSeeCellsFilledInInsertedRows) {
  open("<w:tbl><w:tr><w:tc><w:p>" + run("Qty") + "</w:p></w:tc></w:tr><w:tr><w:tc><w:p>" + run("5", "<w:b/>") +
       "</w:p></w:tc></w:tr><w:tr><w:tc><w:p>" + field("=SUM(ABOVE)", "old") + "</w:p></w:tc></w:tr></w:tbl><w:p/>");
  document->Select();
  // The search leaves the selection inside the table, which Tables(1) needs on the next line;
  // without a hit there is no point in going on.
  ASSERT_TRUE(find("5"));
  word::Table table = selection().Tables(1);
  // The new row goes in before the row given, so it becomes row 3 and the sum moves down to row 4.
  // The second Add below moves it to row 5.
  table.Rows().Add(table.Rows(3));
  table.Cell(3, 1).Select();
  selection().Text("7");
  table.Rows().Add(table.Rows(4));
  table.Cell(4, 1).Formula("=10");
  document->Fields().Update();
  // 5 + 7 + 10 = 22, so the sum reads the typed number and the other formula's result. Each cell
  // and each row end shows as \r\a.
  EXPECT_EQ(document->Content(), "Qty\r\a\r\a5\r\a\r\a7\r\a\r\a10\r\a\r\a22\r\a\r\a\r");
  // The 5 is the one bold text in the document, so the new row took its look from the row above
  // it.
  EXPECT_THAT(savedXml(), HasSubstr("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">7</w:t></w:r>"));
}

}  // namespace

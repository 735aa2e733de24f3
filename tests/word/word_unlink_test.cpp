// Fields.UnlinkFormulas: calculated fields become the results they show.
#include <gmock/gmock.h>

#include "word/fields.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using testing::Not;
using wordtest::run;

namespace {

// The marks are bold so that their formatting differs from the italics the cases give to results.
std::string fieldMarks(const std::string& type) {
  return "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>";
}

// Builds begin mark, instruction, separator, old result and end mark, each in its own run. The
// spaces around the code are part of the instruction, and the test of the PAGE field looks for
// them.
std::string field(const std::string& code, const std::string& result, const std::string& properties = {}) {
  return fieldMarks("begin") + "<w:r><w:instrText xml:space=\"preserve\"> " + code + " </w:instrText></w:r>" +
         fieldMarks("separate") + run(result, properties) + fieldMarks("end");
}

struct UnlinkCase {
  const char* name;
  std::string body;
  std::string shown;  // the document's text after update and unlink
};

void PrintTo(const UnlinkCase& c, std::ostream* os) { *os << c.name; }

class UnlinkFormulasTest : public wordtest::EngineTest, public testing::WithParamInterface<UnlinkCase> {};

TEST_P(UnlinkFormulasTest, TheResultStaysAsPlainTextWithItsFormatting) {
  open(GetParam().body);
  // The update has to come first: unlinking keeps the result being shown, and the bodies start
  // with stale ones such as "0" or "old".
  document->Fields().Update();
  document->Fields().UnlinkFormulas();
  EXPECT_EQ(document->Content(), GetParam().shown);
  EXPECT_EQ(document->Fields().Count(), 0);
  const std::string xml = savedXml();
  EXPECT_THAT(xml, Not(HasSubstr("instrText")));
  EXPECT_THAT(xml, Not(HasSubstr("fldChar")));
  EXPECT_THAT(xml, Not(HasSubstr("fldSimple")));
  EXPECT_THAT(xml, HasSubstr("<w:i/>"));  // the result's own formatting
}

// 19,6 + 87,5 is 107,1, which the picture "0,00" shows as 107,10. Where marks share runs, the end
// mark sits in one run with " after", so that run must lose the mark and keep its text. In the
// table, SUM(ABOVE) adds up the single 4 above it and fills a result that was empty.
INSTANTIATE_TEST_SUITE_P(
    Fields, UnlinkFormulasTest,
    testing::Values(
        UnlinkCase{"ComplexField", "<w:p>" + run("Total ") + field("=19,6+87,5 \\# \"0,00\"", "0", "<w:i/>") + "</w:p>",
                   "Total 107,10\r"},
        UnlinkCase{"SimpleField",
                   "<w:p><w:fldSimple w:instr=\" =2*3 \">" + run("old", "<w:i/>") + "</w:fldSimple></w:p>", "6\r"},
        UnlinkCase{"MarksSharingRuns",
                   "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> =1+1 </w:instrText>"
                   "<w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                       run("x", "<w:i/>") +
                       "<w:r><w:fldChar w:fldCharType=\"end\"/><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>",
                   "2 after\r"},
        UnlinkCase{"InTableCell",
                   "<w:tbl><w:tr><w:tc><w:p>" + run("4") + "</w:p></w:tc></w:tr><w:tr><w:tc><w:p>" +
                       field("=SUM(ABOVE)", "", "<w:i/>") + "</w:p></w:tc></w:tr></w:tbl><w:p/>",
                   "4\r\a\r\a4\r\a\r\a\r"}),
    [](const testing::TestParamInfo<UnlinkCase>& tested) { return tested.param.name; });

// Being a TEST_F, this runs once without a parameter, so GetParam must not be called here. The two
// fields touch: PAGE shows 1 and the formula becomes 2, which together read "12".
TEST_F(UnlinkFormulasTest, FieldsThatAreNotFormulasStay) {
  open("<w:p>" + field("PAGE", "1") + field("=1+1", "0") + "</w:p>");
  document->Fields().Update();
  document->Fields().UnlinkFormulas();
  EXPECT_EQ(document->Content(), "12\r");
  EXPECT_EQ(document->Fields().Count(), 1);
  EXPECT_THAT(savedXml(), HasSubstr(" PAGE "));
}

}  // namespace

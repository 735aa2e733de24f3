// Formula references that follow rows inserted as copies of a template row.
#include <gtest/gtest.h>

#include <ostream>

#include "word/fields.h"
#include "word/fields/cell_references.h"
#include "word/table.h"
#include "word_engine_fixture.h"

namespace {

// Checks how formula references change when rows are inserted below a template row, first on bare
// formula strings, then in a table of an open document. The string cases pin the rewriting rule
// for Word and LibreOffice notations. The document test inserts the rows, has the table rewrite
// its formulas and only then updates the fields, an order its expected total depends on.
struct ReferenceCase {
  const char* name;
  const char* code;
  const char* followed;  // after 2 rows were inserted below row 2
};
void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class FollowInsertedRows : public testing::TestWithParam<ReferenceCase> {};

TEST_P(FollowInsertedRows, WidensWhatEndsAtTheTemplateRowAndMovesWhatLiesBelow) {
  // A lone C2 becomes the range C2:C4. In a range, the end with the larger row moves by 2 if that
  // row is 2 or more, whichever side it is written on: D2:D1 gives D4:D1. A lone C3 moves to C5,
  // and row 1 stays.
  EXPECT_EQ(word::fields::followInsertedRows(GetParam().code, 2, 2), GetParam().followed);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FollowInsertedRows,
    testing::Values(ReferenceCase{"WordCell", "=SUM(C2)", "=SUM(C2:C4)"},
                    ReferenceCase{"WordOneCellRange", "=SUM(C2:C2)", "=SUM(C2:C4)"},
                    ReferenceCase{"WordBlock", " =SUM(B2:C2) \\# \"# ##0,00\"", " =SUM(B2:C4) \\# \"# ##0,00\""},
                    ReferenceCase{"LibreOfficeCell", "=sum <C2>", "=sum <C2:C4>"},
                    ReferenceCase{"LibreOfficeRanges", "=ooow:sum <C2:C2>+<B2:C2>", "=ooow:sum <C2:C4>+<B2:C4>"},
                    ReferenceCase{"LibreOfficeNamedTable", "=<Table1.C2>", "=<Table1.C2:C4>"},
                    ReferenceCase{"LibreOfficeAboveUpsideDown", "=ooow:SUM(<D2:D1>)", "=ooow:SUM(<D4:D1>)"},
                    ReferenceCase{"UpsideDownFromBelow", "=SUM(C3:C2)", "=SUM(C5:C2)"},
                    ReferenceCase{"RowsBelowMove", "=C3*2+SUM(A1:B3)", "=C5*2+SUM(A1:B5)"},
                    ReferenceCase{"RowsAboveStay", "=C1+A1:B1", "=C1+A1:B1"},
                    ReferenceCase{"NamesAndNumbersAreNoReferences", "=ROUND(ABOVE,2)+SUM2(1)+1E2+ABC2",
                                  "=ROUND(ABOVE,2)+SUM2(1)+1E2+ABC2"}),
    [](const auto& test) { return std::string(test.param.name); });

class TableFollow : public wordtest::EngineTest {};

TEST_F(TableFollow, FormulasOfOtherRowsFollowAndTheCopiesKeepTheirs) {
  const std::string total =
      "<w:tc><w:p><w:fldSimple w:instr=\"=SUM(A2)\"><w:r><w:t>0</w:t></w:r></w:fldSimple></w:p></w:tc>";
  // A table: header, template row, totals row with =SUM(A2).
  open(
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>head</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc></w:tr><w:tr>" +
      total + "</w:tr></w:tbl><w:p/>");
  // Puts the selection in the template row, from which the loop counts.
  ASSERT_TRUE(find("1"));
  for (const char* amount : {"2", "3"}) {
    // The new row goes in just above the totals row: first as row 3, then, with the selection now
    // in row 3, as row 4. The totals end up in row 5.
    const int below = static_cast<int>(selection().Information(word::wdEndOfRangeRowNumber)) + 1;
    selection().Rows().Add(selection().Tables(1).Rows(below));
    selection().Tables(1).Cell(below, 1).Select();
    selection().Text(amount);
  }
  // Without this the total would still read A2 alone and update to 1 instead of 1 + 2 + 3 = 6.
  selection().Tables(1).FollowInsertedRows(2, 2);
  document->Fields().Update();
  // Each cell and each row end with \r\a, so a row of one cell shows its text and two marks.
  EXPECT_EQ(document->Content(), "head\r\a\r\a1\r\a\r\a2\r\a\r\a3\r\a\r\a6\r\a\r\a\r");
  EXPECT_NE(savedXml().find("=SUM(A2:A4)"), std::string::npos);
}

}  // namespace

// Table blocks: the first record in the template row, every later one in a
// row inserted below the row written last.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_output.h"
#include "merge_run.h"
#include "word/office_converter.h"

namespace mergetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testsupport::p;
using Rows = std::vector<std::vector<std::string>>;

// The no-break space shown between thousands when a French picture groups with a blank.
const std::string nbsp = "\u00A0";
const std::string opener = p("$$table condition=\"Line:Order=Order:Id\"$$");
// A keyword with its own picture, used as the template's amount cell.
const std::string amount = "$$Line:Amount#format=\"# ##0,00\"$$";

// A cell holding a calculated field, as Word writes one.
std::string fieldCell(const std::string& code, const std::string& shown) {
  // The field is spread over runs: begin, the code, separate, the stored result, end. The shown
  // text is what a reader displays until the field is calculated again, so tests pass a value that
  // differs from the right sum.
  return "<w:tc><w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + shown +
         "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:tc>";
}

std::string textCell(const std::string& text) { return "<w:tc>" + p(text) + "</w:tc>"; }

// Takes the finished cells of each row as one string, which lets text cells and field cells stand
// in the same row. The grid has two columns, so each row should bring two cells.
std::string rowsXml(const std::vector<std::string>& rows) {
  std::string xml = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
  for (const auto& r : rows) xml += "<w:tr>" + r + "</w:tr>";
  return xml + "</w:tbl>";
}

// The cells of one record, counted from 0: record 0 belongs to row 2, the template row under a
// heading, and record 1 to row 3.
std::vector<std::string> record(int n, const std::string& label, const std::string& value) {
  return {cell("Line:Label", label, 1, 2 + n), cell("Line:Amount", value, 2, 2 + n, "# ##0,00")};
}

TEST(TableFilling, TheExampleOfTheValueDocument) {
  MergeRun run;
  const std::string text =
      run.merge(p("$$Customer:City$$ $$Contact:Phone$$") + opener +
                    testsupport::table({{"Label", "Amount"}, {"$$Line:Label$$", amount}}) + p("$$fin$$"),
                values(field("Customer:City", "Lyon") + field("Contact:Phone", "01 23@@office@@@06 78@@mobile") +
                       valueTable({row(record(0, "Delivery", "1234.5")), row(record(1, "[<%UNKNOWN%>]", "99"))})));
  // "#" places without a digit show as blanks, as Word shows them.
  EXPECT_EQ(run.table(), (Rows{{"Label", "Amount"}, {"Delivery", "1" + nbsp + "234,50"}, {"", "   99,00"}}));
  // A plain keyword shows the first item of a multi-value field, up to "@@@", with "@@" turned
  // into a comma. The second phone, 06 78, therefore does not appear.
  EXPECT_THAT(text, ::testing::StartsWith("Lyon 01 23,office\n\n"));
  EXPECT_TRUE(run.messages().empty());
}

TEST(TableFilling, ATotalsRowStaysLastAndSumsEveryRecord) {
  MergeRun run;
  // The closing mark stands in the totals row itself, so that row must lose the mark, keep its
  // text and stay below the rows inserted for b and c.
  run.merge(opener + rowsXml({textCell("Name") + textCell("Qty"), textCell("$$Line:Name$$") + textCell("$$Line:Qty$$"),
                              textCell("$$fin$$Total") + fieldCell(" =SUM(ABOVE) ", "0")}),
            values(valueTable({row({cell("Line:Name", "a", 1, 2), cell("Line:Qty", "1", 2, 2)}),
                               row({cell("Line:Name", "b", 1, 3), cell("Line:Qty", "2", 2, 3)}),
                               row({cell("Line:Name", "c", 1, 4), cell("Line:Qty", "3", 2, 4)})})));
  // The stored 0 must be replaced by 1 + 2 + 3 = 6, which shows that the sum is calculated after
  // the last row is in place. The heading "Qty" adds nothing to it.
  EXPECT_EQ(run.table(), (Rows{{"Name", "Qty"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"Total", "6"}}));
  EXPECT_TRUE(run.messages().empty());
}

TEST(TableFilling, RowsAreAppendedAfterATemplateRowThatIsLast) {
  MergeRun run;
  // No row follows the template row and no closing mark ends the block, so new rows have to go at
  // the end of the table.
  run.merge(opener + testsupport::table({{"Label", "Amount"}, {"$$Line:Label$$", "$$Line:Qty$$"}}),
            values(valueTable({row({cell("Line:Label", "a", 1, 2), cell("Line:Qty", "1", 2, 2)}),
                               row({cell("Line:Label", "b", 1, 3), cell("Line:Qty", "2", 2, 3)}),
                               row({cell("Line:Label", "c", 1, 4), cell("Line:Qty", "3", 2, 4)})})));
  EXPECT_EQ(run.table(), (Rows{{"Label", "Amount"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

TEST(TableFilling, OneRecordFillsTheTemplateRowInPlace) {
  MergeRun run;
  // With a single record nothing is inserted, and text in cells without a keyword, such as x, is
  // left as it was.
  run.merge(opener + testsupport::table({{"$$Line:Label$$", "x"}, {"end", "y"}}),
            values(valueTable({row({cell("Line:Label", "only", 1, 1)})})));
  EXPECT_EQ(run.table(), (Rows{{"only", "x"}, {"end", "y"}}));
}

TEST(TableFilling, AMultiValueKeywordOfTheRowShowsEachRecordsOwnValues) {
  MergeRun run;
  const std::string multi = "$$multival(Line:Phone,Line:Kind,\" \")$$";
  run.merge(
      opener + testsupport::table({{"$$Line:Name$$", "Tel " + multi + "."}, {"end", ""}}),
      values(valueTable(
          {row({cell("Line:Name", "a", 1, 1), cell("Line:Phone", "1@@@2", 2, 1),
                cell("Line:Kind", "home@@@work", 2, 1)}),
           row({cell("Line:Name", "b", 1, 2), cell("Line:Phone", "3", 2, 2), cell("Line:Kind", "[<%UNKNOWN%>]", 2, 2)}),
           row({cell("Line:Name", "c", 1, 3), cell("Line:Phone", "4@@x", 2, 3), cell("Line:Kind", "cell", 2, 3)})})));
  // In a row "@@" starts a new line too, where outside a block it becomes a comma: 4@@x with the
  // one kind "cell" gives "4 cell" and then "x ". The full stop typed after the keyword follows
  // the last line of every record, so the text around the keyword is repeated in the inserted
  // rows.
  EXPECT_EQ(run.table(), (Rows{{"a", "Tel 1 home\n2 work."}, {"b", "Tel 3 ."}, {"c", "Tel 4 cell\nx ."}, {"end", ""}}));
  EXPECT_TRUE(run.messages().empty());
}

// The block's own marks in a cell beside a multi-value keyword go like any
// other leftover keyword, while a "$" of a value stays.
TEST(TableFilling, MarksBesideARowsMultiValueKeywordAreRemovedInEveryRow) {
  const std::string opening = "$$table condition=\"Line:Order=Order:Id\"$$";
  const std::string multi = "$$multival(Line:Phone,\" \")$$";
  // The opening mark stands once beside the plain keyword and once beside the multi-value one,
  // while the closing mark shares the phone's cell in both.
  for (const Rows& templateRows : {Rows{{"No", "Phone"}, {opening + "$$Line:Name$$", multi + "$$fin$$"}},
                                   Rows{{"No", "Phone"}, {"$$Line:Name$$", opening + multi + "$$fin$$"}}}) {
    MergeRun run;
    // The phone 1$$2 contains the same two signs as a keyword's edge, so the clean-up has to tell
    // a value's text from the template's.
    run.merge(testsupport::table(templateRows),
              values(valueTable({row({cell("Line:Name", "a", 1, 2), cell("Line:Phone", "1$$2", 2, 2)}),
                                 row({cell("Line:Name", "b", 1, 3), cell("Line:Phone", "3", 2, 3)})})));
    EXPECT_EQ(run.table(), (Rows{{"No", "Phone"}, {"a", "1$$2"}, {"b", "3"}})) << templateRows[1][1];
    EXPECT_TRUE(run.messages().empty());
  }
}

TEST(TableFilling, ARowOfMultiValueKeywordsOnlyIsFoundAndGrows) {
  MergeRun run;
  // No plain keyword marks the template row here, so the multi-value keyword alone must lead to
  // it. The second record's two items stay in one cell as two lines.
  run.merge(p("before") + opener + testsupport::table({{"$$multival(Line:Phone,\"-\")$$"}}),
            values(valueTable({row({cell("Line:Phone", "1", 1, 1)}), row({cell("Line:Phone", "2@@@3", 1, 2)})})));
  EXPECT_EQ(run.table(), (Rows{{"1"}, {"2\n3"}}));
  EXPECT_TRUE(run.messages().empty());
}

TEST(TableFilling, FormatsAndNoValueMarkersInTheTemplateRowAndLater) {
  MergeRun run;
  const std::string body = opener + testsupport::table({{"Total: " + amount, "k $$Line:Label$$"}});
  // Three records meet three treatments of the amount cell: a picture with the "\#" switch and
  // quotes, a no-value marker, and a picture that differs from the template's. Inserted rows take
  // no plain text along, which is why the label reads "k v" in the first row and "w" in the last.
  run.merge(body,
            values(valueTable(
                {row({cell("Line:Amount", "12", 1, 1, "\\# \"# ##0,00\""), cell("Line:Label", "v", 2, 1)}),
                 row({cell("Line:Amount", "<%UNKNOWN%>", 1, 2, "# ##0,00"), cell("Line:Label", "[<%UNKNOWN%>]", 2, 2)}),
                 row({cell("Line:Amount", "0.5", 1, 3, "0,0%"), cell("Line:Label", "w", 2, 3)})})));
  // A formula takes the whole cell; a plain value only its keyword's place.
  EXPECT_EQ(run.table(), (Rows{{"   12,00", "k v"}, {"", ""}, {"0,5", "w"}}));

  // In the template row a no-value marker removes just the keyword, so "Total: " stays, and no
  // formula is written that would take the whole cell.
  MergeRun unknown;
  unknown.merge(body, values(valueTable({row({cell("Line:Amount", "<%UNKNOWN%>", 1, 1, "# ##0,00")})})));
  EXPECT_EQ(unknown.table(), (Rows{{"Total: ", "k "}}));
}

TEST(TableFilling, AMissingFormatIsPlainTextLikeAnEmptyOne) {
  MergeRun run;
  // The first cell goes through the helper without a picture and the second is written by hand
  // with an empty format attribute. Both values must appear unchanged, with their decimal point.
  run.merge(opener + testsupport::table({{"$$A$$", "$$B$$"}}),
            values(valueTable({row({cell("A", "1.5", 1, 1),
                                    "<cell name=\"B\" value=\"2.5\" numCol=\"2\" numRow=\"1\" "
                                    "format=\"\"/>"})})));
  EXPECT_EQ(run.table(), (Rows{{"1.5", "2.5"}}));
}

TEST(TableFilling, AbsentKeywordsAndEmptyRecords) {
  MergeRun run;
  // The first record names a cell whose keyword is not in the table, which is passed over without
  // a message. The second record has no cells and still gets its row, so later records keep their
  // positions.
  run.merge(opener + testsupport::table({{"$$Line:Label$$", "$$Line:Qty$$"}}),
            values(valueTable({row({cell("Line:Label", "a", 1, 1), cell("Line:Nowhere", "x", 2, 1)}), row({}),
                               row({cell("Line:Label", "c", 1, 3)})})));
  EXPECT_EQ(run.table(), (Rows{{"a", ""}, {"", ""}, {"c", ""}}));
  EXPECT_TRUE(run.messages().empty());
}

TEST(TableFilling, NamesWithWildcardCharactersInCells) {
  MergeRun run;
  // Parentheses have a meaning in a wildcard search, where "(u)" would match a plain u. The value
  // 7 must go to the name with the parentheses, and the other keyword gets nothing and is cleaned
  // away.
  run.merge(opener + testsupport::table({{"$$Qté (u)$$", "$$Qté u$$"}}),
            values(valueTable({row({cell("Qté (u)", "7", 1, 1)})})));
  EXPECT_EQ(run.table(), (Rows{{"7", ""}}));
}

TEST(TableFilling, ACellOutsideTheTableIsReportedAndTheMergeGoesOn) {
  MergeRun run;
  // Column 9 does not exist in a table of two columns. The failure must cost that one cell: its
  // neighbour B is still written, the field after the table is still filled, and the document
  // counts as generated.
  run.merge(opener + testsupport::table({{"$$A$$", "$$B$$"}}) + p("$$C$$"),
            values(valueTable({row({cell("A", "1", 1, 1)}), row({cell("A", "2", 9, 2), cell("B", "3", 2, 2)})}) +
                   field("C", "after")));
  ASSERT_EQ(run.messages().size(), 1u);
  EXPECT_THAT(run.messages()[0], ::testing::StartsWith("erreur dans findReplaceTable : "));
  EXPECT_THAT(run.messages()[0], ::testing::EndsWith("\r\nà la ligne 7"));
  EXPECT_EQ(run.table(), (Rows{{"1", ""}, {"", "3"}}));
  EXPECT_THAT(testsupport::visibleText(run.outPath), HasSubstr("after"));
  EXPECT_EQ(run.generated, 1);
}

TEST(TableFilling, LaterRowsFailCellByCellWhenNoRowWasWritten) {
  MergeRun run;
  // The first record's keyword is not found, so there is no written row to insert below. The
  // second record then fails once for each of its two cells, which gives two messages and no new
  // row.
  run.merge(p("text") + opener + testsupport::table({{"$$A$$"}}),
            values(valueTable({row({cell("Absent", "1", 1, 1)}), row({cell("A", "2", 1, 2), cell("A", "3", 1, 2)})})));
  ASSERT_EQ(run.messages().size(), 2u);
  for (const auto& message : run.messages()) {
    EXPECT_THAT(message, ::testing::StartsWith("erreur dans findReplaceTable : "));
    EXPECT_THAT(message, ::testing::EndsWith("\r\nà la ligne 6"));
  }
  EXPECT_EQ(run.table(), (Rows{{""}}));
  // Errors in the cells do not stop the merge: the leftover keyword is cleaned and the document is
  // saved.
  EXPECT_TRUE(run.saved());
}

struct PositionCase {
  std::string name;
  std::string text;
  // Whether the text counts as a position at all, which does not mean that the table has such a
  // column.
  bool accepted;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << "numCol=\"" << c.text << "\""; }

class CellPosition : public ::testing::TestWithParam<PositionCase> {};

// A position must be a decimal whole number of 16 bits: anything else ends
// the merge with its report and nothing is saved, never a rounded cell.
TEST_P(CellPosition, IsAWholeNumberOrEndsTheMerge) {
  const std::string position = GetParam().text;
  MergeRun run;
  run.merge(
      opener + testsupport::table({{"$$L:A$$", "$$L:B$$", "z"}}),
      values(valueTable({row({cell("L:A", "a1", 1, 1), cell("L:B", "b1", 2, 1)}),
                         row({"<cell name=\"L:B\" value=\"b2\" numCol=\"" + attr(position) + "\" numRow=\"2\"/>"})})));
  EXPECT_EQ(run.saved(), GetParam().accepted);
  EXPECT_EQ(run.generated, 1);
  if (GetParam().accepted) {
    // Accepted numbers such as -3 or 32767 name no cell of this three-column table. They may be
    // reported as a missing cell, but not as an unreadable position.
    for (const auto& message : run.messages()) EXPECT_THAT(message, StartsWith("erreur dans findReplaceTable : "));
  } else {
    ASSERT_EQ(run.messages().size(), 1u);
    EXPECT_THAT(run.messages()[0], StartsWith("Erreur lors de la fusion ("));
    // The report quotes the position as it was received, so that the bad value can be found in the
    // answer.
    EXPECT_THAT(run.messages()[0], HasSubstr("\"" + position + "\""));
  }
}

// The cases sit on both sides of the limits: -32768 and 32767 pass, -32769 and 32768 do not. A
// sign and blanks around the digits are accepted; a fraction, an exponent, a hexadecimal form and
// an empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellPosition,
    ::testing::Values(PositionCase{"One", "1", true}, PositionCase{"PlusTwo", "+2", true},
                      PositionCase{"MinusThree", "-3", true}, PositionCase{"Lowest", "-32768", true},
                      PositionCase{"Highest", "32767", true}, PositionCase{"Blanks", " 2 ", true},
                      PositionCase{"OneAndAHalf", "1.5", false}, PositionCase{"TwoAndAHalf", "2.5", false},
                      PositionCase{"Exponent", "1e0", false}, PositionCase{"Empty", "", false},
                      PositionCase{"AboveTheRange", "32768", false}, PositionCase{"BelowTheRange", "-32769", false},
                      PositionCase{"Hexadecimal", "0x10", false}, PositionCase{"DecimalComma", "1,0", false}),
    [](const auto& test) { return test.param.name; });

// The blanks and the plus sign in " +2 " must not change the target: b2 lands in column 2 and the
// cells around it stay empty.
TEST(CellPosition, AWholeNumberWritesTheCellItNames) {
  MergeRun run;
  run.merge(opener + testsupport::table({{"$$L:A$$", "$$L:B$$", "z"}}),
            values(valueTable({row({cell("L:A", "a1", 1, 1), cell("L:B", "b1", 2, 1)}),
                               row({"<cell name=\"L:B\" value=\"b2\" numCol=\" +2 \" numRow=\"2\"/>"})})));
  EXPECT_EQ(run.table(), (Rows{{"a1", "b1", "z"}, {"", "b2", ""}}));
  EXPECT_TRUE(run.messages().empty());
}

struct FormattedCase {
  std::string name;
  // The picture sent with the record's cell, which may differ from the one written in the
  // template.
  std::string picture;
  std::string value;
  std::string shown;
};

void PrintTo(const FormattedCase& c, std::ostream* os) { *os << c.value << " through \"" << c.picture << "\""; }

class FormattedCell : public ::testing::TestWithParam<FormattedCase> {};

// The decimal sign comes from the picture: "," in the French way of the
// examples, "." (with "," grouping) in the English way.
TEST_P(FormattedCell, ShowsTheValueThroughThePicture) {
  MergeRun run;
  // The template's own picture is just "x", so a right result can come only from the picture in
  // the answer.
  run.merge(opener + testsupport::table({{"$$L:N#format=\"x\"$$"}}),
            values(valueTable({row({cell("L:N", GetParam().value, 1, 1, GetParam().picture)})})));
  EXPECT_EQ(run.table(), (Rows{{GetParam().shown}}));
  EXPECT_TRUE(run.messages().empty());
}

// Rounding comes before grouping, so a carry may add a digit and a separator: 999.999 shows as
// 1,000.00 and 999.5 through "#,##0" as 1,000. Halves go up, as 1234.5 gives 1,235. A percent sign
// in the picture is not shown and does not multiply the value: 12.4 through "0%" is 12.
INSTANTIATE_TEST_SUITE_P(Pictures, FormattedCell,
                         ::testing::Values(FormattedCase{"FrenchGrouped", "# ##0,00", "1234.5", "1" + nbsp + "234,50"},
                                           FormattedCase{"FrenchPlain", "0,00", "1234.5", "1234,50"},
                                           FormattedCase{"EnglishGrouped", "#,##0.00", "1234.5", "1,234.50"},
                                           FormattedCase{"EnglishPlain", "0.00", "1234.5", "1234.50"},
                                           FormattedCase{"EnglishWhole", "#,##0", "1234.5", "1,235"},
                                           FormattedCase{"EnglishMillions", "#,##0.00", "1234567.891", "1,234,567.89"},
                                           FormattedCase{"Percent", "0%", "12.4", "12"},
                                           FormattedCase{"PercentWithDecimals", "0,00%", "12.5", "12,50"},
                                           FormattedCase{"FrenchNegative", "# ##0,00", "-1234.5",
                                                         "-1" + nbsp + "234,50"},
                                           FormattedCase{"EnglishNegative", "#,##0.00", "-1234.5", "-1,234.50"},
                                           FormattedCase{"EnglishPlainNegative", "0.00", "-0.5", "-0.50"},
                                           FormattedCase{"FrenchRoundsUp", "0,00", "9.995", "10,00"},
                                           FormattedCase{"EnglishRoundsUp", "#,##0.00", "999.999", "1,000.00"},
                                           FormattedCase{"EnglishWholeRoundsUp", "#,##0", "999.5", "1,000"},
                                           FormattedCase{"QuotedSwitch", "\\# \"#,##0.00\"", "1234.5", "1,234.50"}),
                         [](const auto& test) { return test.param.name; });

TEST(FormattedCell, AnotherReaderShowsBothWaysOfWritingNumbers) {
  MergeRun run;
  run.merge(opener + testsupport::table({{"$$L:A#format=\"x\"$$", "$$L:B#format=\"x\"$$"}}),
            values(valueTable({row({cell("L:A", "1234.5", 1, 1, "#,##0.00"), cell("L:B", "1234.5", 2, 1, "# ##0,00")}),
                               row({cell("L:A", "-0.5", 1, 2, "#,##0.00"), cell("L:B", "-0.5", 2, 2, "# ##0,00")})})));
  // The opener's paragraph stays, emptied; unused "#" places show blanks.
  EXPECT_EQ(readWithPythonDocx(run.outPath), "\n1,234.50|1" + nbsp + "234,50\n    -0.50|    -0,50\n");
  // Stored as their results, the cells read the same in LibreOffice.
  const auto pdf = run.dir / "out.pdf";
  word::OfficeConverter converter;
  converter.convert({run.outPath.string(), pdf.string(), "pdf"});
  // Blanks are made plain first, as the PDF text may hold no-break spaces and the strings below
  // are typed with ordinary ones.
  const std::string text = testsupport::plainBlanks(testsupport::pdfText(pdf));
  EXPECT_THAT(text, HasSubstr("1,234.50"));
  EXPECT_THAT(text, HasSubstr("1 234,50"));
  EXPECT_THAT(text, HasSubstr("-0.50"));
  EXPECT_THAT(text, HasSubstr("-0,50"));
}

}  // namespace
}  // namespace mergetest

/*
 * Checks the formula evaluator by itself, then the finding, writing and updating of fields in
 * WordprocessingML. Formula cases pass through evaluate(), with a null table or with a GridTable
 * around the field's cell, and come back as the text the field would show, error messages
 * included. The XML tests parse a small body with pugixml, take field references from findFields()
 * and give one to setResult(), or let writeField() replace a paragraph's content. They then
 * compare the changed tree, and the last test has two other programs read a written field from a
 * docx.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "command_output.h"
#include "docx_builder.h"
#include "grid_table.h"
#include "word/fields/field_code.h"

namespace {

using word::NumberConventions;
using word::fields::evaluate;
using word::fields::TableContext;

// A string and not a single char, because the character takes two bytes in UTF-8. It separates
// groups of digits in the French style, and + joins it to the literals around it.
const std::string kNbsp = "\u00A0";

using wordtest::GridTable;

// `expected` is the text shown in the document, so it holds a formatted number or a message that
// starts with an exclamation mark.
struct FormulaCase {
  std::string code;
  std::string expected;
};

// Puts the formula into the message of a failed case; googletest picks the function up by the
// argument's type.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.code; }

class FormulaOutsideTable : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaOutsideTable, Evaluates) {
  // With a null table, formulas that name cells or directions must answer "!The Formula Not In
  // Table", while plain arithmetic works as usual.
  EXPECT_EQ(evaluate(GetParam().code, nullptr, NumberConventions::decimalComma()), GetParam().expected);
}

// Powers group from the left, so 2^3^2 is 8^2 = 64, and the minus binds tighter, so -2^2 is 4. INT
// cuts towards zero and ROUND takes halves away from it, so -3,7 gives -3 and -2,5 gives -3.
// IF(0;1/0;7) shows that the branch not chosen raises no error. 0,1+0,2=0,3 must be true although
// binary fractions miss it slightly. Without a picture at most two decimals show, as in 0,33. A
// picture's second section formats negatives and replaces the minus sign, giving (0,33).
INSTANTIATE_TEST_SUITE_P(
    DecimalComma, FormulaOutsideTable,
    testing::Values(
        // The merger's formula and picture.
        FormulaCase{"=1234,5 \\# \"#" + kNbsp + "##0,00\"", "1" + kNbsp + "234,50"},
        FormulaCase{" =1234,5 \\# 0,00 ", "1234,50"}, FormulaCase{"=1234,5", "1234,5"},
        FormulaCase{"=1234,5 \\* MERGEFORMAT", "1234,5"}, FormulaCase{"=1/3", "0,33"}, FormulaCase{"=,5+1", "1,5"},
        // Precedence: comparison < + - < * / < ^ < unary minus < %.
        FormulaCase{"=2+3*4", "14"}, FormulaCase{"=(2+3)*4", "20"}, FormulaCase{"=2^3^2", "64"},
        FormulaCase{"=-2^2", "4"}, FormulaCase{"=2*-3", "-6"}, FormulaCase{"=1+2=3", "1"}, FormulaCase{"=10-2-3", "5"},
        FormulaCase{"=50%", "0,5"}, FormulaCase{"=50000%%", "5"}, FormulaCase{"=200*10%", "20"},
        FormulaCase{"=0,1+0,2=0,3", "1"}, FormulaCase{"=3<>3", "0"}, FormulaCase{"=2<=2", "1"},
        FormulaCase{"=3>=4", "0"},
        // Functions, names in any case, arguments separated by ";".
        FormulaCase{"=SUM(1;2;3)", "6"}, FormulaCase{"=sum(1;2,5)", "3,5"}, FormulaCase{"=AVERAGE(1;2;4)", "2,33"},
        FormulaCase{"=COUNT(4;5;6)", "3"}, FormulaCase{"=MAX(4;9;2)", "9"}, FormulaCase{"=MIN(4;9;2)", "2"},
        FormulaCase{"=PRODUCT(2;3;4)", "24"}, FormulaCase{"=ABS(-4,5)", "4,5"}, FormulaCase{"=INT(-3,7)", "-3"},
        FormulaCase{"=MOD(7;3)", "1"}, FormulaCase{"=SIGN(-5)", "-1"}, FormulaCase{"=ROUND(2,345;2)", "2,35"},
        FormulaCase{"=ROUND(-2,5;0)", "-3"}, FormulaCase{"=ROUND(1234,5;-2)", "1200"},
        FormulaCase{"=IF(3>2;10;20)", "10"}, FormulaCase{"=IF(0;1/0;7)", "7"}, FormulaCase{"=AND(1;0)", "0"},
        FormulaCase{"=OR(1;0)", "1"}, FormulaCase{"=NOT(0)", "1"}, FormulaCase{"=TRUE+TRUE()", "2"},
        FormulaCase{"=FALSE", "0"}, FormulaCase{"=DEFINED(nope)", "0"}, FormulaCase{"=DEFINED(1+1)", "1"},
        FormulaCase{"=ROUND(AVERAGE(1;2);0)", "2"}, FormulaCase{"=-1/3 \\# \"0,00;(0,00)\"", "(0,33)"},
        // A picture written the English way reads and shows "." as the decimal
        // sign, and still reads a value given a decimal comma.
        FormulaCase{"=1234,5 \\# \"#,##0.00\"", "1,234.50"}, FormulaCase{"=1234.5 \\# \"#,##0.00\"", "1,234.50"},
        FormulaCase{"=1234.5 \\# 0.00", "1234.50"}, FormulaCase{"=1234.5 \\# 0", "1235"},
        FormulaCase{"=1234.5 \\# \"0,00\"", "!Syntax Error, ."},
        // Errors show as the field's result.
        FormulaCase{"=1/0", "!Zero Divide"}, FormulaCase{"=MOD(1;0)", "!Zero Divide"},
        FormulaCase{"=0^-1", "!Zero Divide"}, FormulaCase{"=1+", "!Unexpected End of Formula"},
        FormulaCase{"=", "!Unexpected End of Formula"}, FormulaCase{"=(1+2", "!Unexpected End of Formula"},
        FormulaCase{"=1+2)", "!Syntax Error, )"}, FormulaCase{"=1+*2", "!Syntax Error, *"},
        FormulaCase{"=1 2", "!Missing Operator"}, FormulaCase{"=2(3)", "!Missing Operator"},
        FormulaCase{"=1@2", "!Syntax Error, @"}, FormulaCase{"=1.5", "!Syntax Error, ."},
        FormulaCase{"=SUM(1,5;2)", "3,5"}, FormulaCase{"=nope*2", "!Undefined Bookmark, nope"},
        FormulaCase{"=NOPE(1)", "!Syntax Error, ("}, FormulaCase{"=ROUND(1)", "!Missing Argument"},
        FormulaCase{"=ABS(1;2)", "!Syntax Error, ;"}, FormulaCase{"=SUM(ABOVE)", "!The Formula Not In Table"},
        FormulaCase{"=A1+1", "!The Formula Not In Table"}, FormulaCase{"=10^400", "!Number Too Large To Format"}));

TEST(Formula, PointConventionReadsPointsAndCommas) {
  const NumberConventions point = NumberConventions::decimalPoint();
  EXPECT_EQ(evaluate("=1234.5 \\# \"#,##0.00\"", nullptr, point), "1,234.50");
  // Under this convention the comma separates arguments, so the sum is 1.5 + 2.
  EXPECT_EQ(evaluate("=SUM(1.5,2)", nullptr, point), "3.5");
  // Outside an argument list the comma has no meaning here and is reported, not skipped or read as
  // a decimal sign.
  EXPECT_EQ(evaluate("=1,5", nullptr, point), "!Syntax Error, ,");
}

TEST(Formula, DeepOrLongInputNeverExhaustsTheStack) {
  // Parsing by recursion would need stack for each of the 100000 brackets. The evaluator has to
  // give up at some depth and report the bracket as a syntax error.
  std::string deep = "=" + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(evaluate(deep, nullptr, NumberConventions::decimalComma()), "!Syntax Error, (");
  // Signs in a row nest just as brackets do, each applying to what follows, so they meet a limit
  // too.
  std::string minuses = "=" + std::string(100000, '-') + "1";
  EXPECT_EQ(evaluate(minuses, nullptr, NumberConventions::decimalComma()), "!Syntax Error, -");
  // A long sum is not deep, since each + joins the total so far, and must be worked out in full: 1
  // + 100000 = 100001.
  std::string longSum = "=1";
  for (int i = 0; i < 100000; ++i) longSum += "+1";
  EXPECT_EQ(evaluate(longSum, nullptr, NumberConventions::decimalComma()), "100001");
  // Each sign divides by 100 and follows the value, so a long row is accepted; the value shrinks
  // until it shows as 0.
  std::string percents = "=1" + std::string(100000, '%');
  EXPECT_EQ(evaluate(percents, nullptr, NumberConventions::decimalComma()), "0");
  std::string nested = "=";
  // Fifty nested calls must still work, so a depth limit has to lie above what these need and
  // below the 100000 brackets tried earlier.
  for (int i = 0; i < 50; ++i) nested += "ABS(";
  nested += "-1" + std::string(50, ')');
  EXPECT_EQ(evaluate(nested, nullptr, NumberConventions::decimalComma()), "1");
}

TEST(Formula, IsCalculatedWhenTheCodeStartsWithEquals) {
  // Blanks before the equals sign do not count, which matters because field codes are usually
  // written with one at the start.
  EXPECT_TRUE(word::fields::isCalculated(" =SUM(ABOVE) "));
  EXPECT_TRUE(word::fields::isCalculated("=1"));
  EXPECT_FALSE(word::fields::isCalculated(" PAGE "));
  // An empty code has no first character to look at and is simply not a formula.
  EXPECT_FALSE(word::fields::isCalculated(""));
}

// A grid of cell texts and the position of the field in it. `row` and `cell` count from 1, and
// rows may differ in length.
struct TableCase {
  std::string name;
  std::vector<std::vector<std::string>> rows;
  int row, cell;
  std::string code;
  std::string expected;
};

// Adds the code to the name, since several cases differ in the grid and share the same formula.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name << ": " << c.code; }

class FormulaInTable : public testing::TestWithParam<TableCase> {};

TEST_P(FormulaInTable, Evaluates) {
  const TableCase& c = GetParam();
  // evaluate() gets the table by pointer, so the grid is a local that outlives the call.
  GridTable table(c.rows, c.row, c.cell);
  EXPECT_EQ(evaluate(c.code, &table, NumberConventions::decimalComma()), c.expected);
}

// A header, three records written by the merger, and a totals row.
const std::vector<std::vector<std::string>> kInvoice = {
    {"Article", "Quantité", "Montant"}, {"Stylo", "2", "   12,50"}, {"Cahier", "10", "1" + kNbsp + "234,00"},
    {"Gomme", "1 000", "0,75"},         {"Total", "", ""},
};

// ABOVE goes up from the field, passes cells without a number until it meets one, then adds until
// a cell breaks the run. In the invoice 0,75 + 1234,00 + 12,50 = 1247,25, and the heading ends the
// run. With 5, blank, 3, 4 above, it adds 4 + 3 = 7 and stops at the blank. "row 3" may start a
// run with its 3, but "No. 3" further up ends it, giving 3 + 2 = 5. A:A skips the field's own
// cell, so 1 + 2 = 3 and the stale result is not added.
INSTANTIATE_TEST_SUITE_P(
    DecimalComma, FormulaInTable,
    testing::Values(
        TableCase{"totals row sums the records, not the header", kInvoice, 5, 3, "=SUM(ABOVE) \\# \"# ##0,00\"",
                  "1" + kNbsp + "247,25"},
        TableCase{"group blanks in cells are read", kInvoice, 5, 2, "=SUM(ABOVE)", "1012"},
        TableCase{"the run stops at the first cell without a number",
                  {{"5"}, {""}, {"3"}, {"4"}, {""}},
                  5,
                  1,
                  "=SUM(ABOVE)",
                  "7"},
        TableCase{"cells without a number are passed over before the first number",
                  {{"1"}, {"2"}, {""}, {"x"}, {""}},
                  5,
                  1,
                  "=SUM(ABOVE)",
                  "3"},
        TableCase{"a mixed cell starts the run but does not continue it",
                  {{"No. 3"}, {"2"}, {"row 3"}, {""}},
                  4,
                  1,
                  "=SUM(ABOVE)",
                  "5"},
        TableCase{"LEFT", {{"x", "10", "20", ""}}, 1, 4, "=SUM(LEFT)", "30"},
        TableCase{"RIGHT", {{"", "10", "20", "total"}}, 1, 1, "=SUM(RIGHT)", "30"},
        TableCase{"BELOW", {{""}, {"4"}, {"6"}}, 1, 1, "=AVERAGE(BELOW)", "5"},
        TableCase{"LEFT and ABOVE together", {{"", "1"}, {"2", ""}}, 2, 2, "=SUM(LEFT;ABOVE)", "3"},
        TableCase{"single cells", {{"1", "2"}, {"3", ""}}, 2, 2, "=A1+B1*A2", "7"},
        TableCase{"a text cell counts 0 alone", {{"abc", ""}}, 1, 2, "=A1+1", "1"},
        TableCase{"a rectangle", {{"1", "2", "3"}, {"4", "5", "6"}, {"", "", ""}}, 3, 3, "=SUM(A1:B2)", "12"},
        TableCase{"a rectangle written backwards", {{"1", "2"}, {"4", "5"}, {"", ""}}, 3, 2, "=SUM(B2:A1)", "12"},
        TableCase{"a column leaves out the field's own cell", {{"1"}, {"2"}, {"3"}}, 3, 1, "=SUM(A:A)", "3"},
        TableCase{"a row", {{"1", "2", "x"}, {""}}, 2, 1, "=SUM(1:1)", "3"},
        TableCase{"COUNT counts numbers only", {{"1", "x", "3"}, {""}}, 2, 1, "=COUNT(A1:C1)", "2"},
        TableCase{"ranges beyond the table are cut to it", {{"1"}, {"2"}, {""}}, 3, 1, "=SUM(A1:A99)", "3"},
        TableCase{"a cell outside the table", {{"1"}, {""}}, 2, 1, "=A9", "!A9 Is Not In Table"},
        TableCase{"row zero", {{"1"}, {""}}, 2, 1, "=A0", "!Table Index Cannot be Zero"},
        TableCase{"a range where a number belongs", {{"1"}, {""}}, 2, 1, "=A1:A2+1", "!Syntax Error, A1:A2"},
        TableCase{
            "rows too short for the column are passed over", {{"1", "7"}, {"2"}, {"3", ""}}, 3, 2, "=SUM(ABOVE)", "7"},
        TableCase{"nothing above", {{"", ""}}, 1, 1, "=SUM(ABOVE)", "0"}));

// ---- Fields in WordprocessingML ----

std::string xml(pugi::xml_node node) {
  // Raw format adds no indentation or line breaks, so a test can compare the whole markup with one
  // string.
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// A w:body parsed from `content`.
class Body {
 public:
  // The w prefix needs no declaration because pugixml does not process namespaces and treats
  // w:body as a plain name.
  explicit Body(const std::string& content) {
    std::string text = "<w:body>" + content + "</w:body>";
    // By default pugixml drops text made of blanks alone; parse_ws_pcdata keeps it, so a run
    // holding a single space would survive.
    EXPECT_TRUE(document_.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  }
  // Nodes are handles into document_, so they hold good just as long as this Body exists.
  pugi::xml_node node() const { return document_.child("w:body"); }
  // Counts from 0 over the direct children of the body, leaving out paragraphs in tables. An index
  // past the end gives a null node, since next_sibling() of a null node is null again.
  pugi::xml_node paragraph(int index) const {
    pugi::xml_node p = node().child("w:p");
    while (index-- > 0) p = p.next_sibling("w:p");
    return p;
  }
  // The texts of w:t, in order, paragraphs separated by "|".
  std::string text() const {
    std::string out;
    for (pugi::xml_node p : node().children("w:p")) {
      // The bar depends on text already collected, so empty paragraphs at the start leave no mark
      // while later ones do.
      if (!out.empty()) out += "|";
      // Searches at any depth, so the result of a field nested in a code is counted as well, and
      // so is text inside a simple field.
      for (const pugi::xpath_node& t : p.select_nodes(".//w:t")) out += t.node().text().get();
    }
    return out;
  }

 private:
  // Owns the tree behind the nodes that node() and paragraph() hand out.
  pugi::xml_document document_;
};

// Takes markup and not plain text, so that the helpers below can put field characters,
// instructions or text in a run.
std::string run(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }
std::string fldChar(const std::string& type) { return run("<w:fldChar w:fldCharType=\"" + type + "\"/>"); }
// Adds no blanks around the code, unlike writeField(), so tests can split an instruction over runs
// at any point.
std::string instr(const std::string& code) {
  return run("<w:instrText xml:space=\"preserve\">" + code + "</w:instrText>");
}
// The properties must be the first child of a run, so they go before the text.
std::string text(const std::string& t, const std::string& rPr = "") {
  return run(rPr + "<w:t xml:space=\"preserve\">" + t + "</w:t>");
}
// `result` is markup, so it can hold several runs, bookmarks or another field.
std::string complexField(const std::string& code, const std::string& result) {
  return fldChar("begin") + instr(code) + fldChar("separate") + result + fldChar("end");
}

TEST(FieldXml, WriteFieldReplacesTheContentKeepingParagraphProperties) {
  // The paragraph has three children, and each is to be treated differently: the properties stay,
  // the run goes after lending its look, and the bookmark goes with the rest of the content.
  Body body("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + text("$$montant#format$$", "<w:rPr><w:b/></w:rPr>") +
            "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/></w:p>");
  pugi::xml_node p = body.paragraph(0);
  // The properties come from a run the call itself removes.
  word::fields::writeField(p, "=1234,5 \\# \"0,00\"", "1234,50", p.child("w:r").child("w:rPr"));
  const std::string b = "<w:rPr><w:b/></w:rPr>";
  // Each of the five runs gets its own copy of the bold properties, and the code gains a blank at
  // both ends. Comparing the full markup also shows that nothing was left behind.
  EXPECT_EQ(xml(p), "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r>" + b +
                        "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" + b +
                        "<w:instrText xml:space=\"preserve\"> =1234,5 \\# \"0,00\" </w:instrText></w:r><w:r>" + b +
                        "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>" + b +
                        "<w:t xml:space=\"preserve\">1234,50</w:t></w:r><w:r>" + b +
                        "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
}

TEST(FieldXml, WriteFieldWithoutPropertiesWritesBareRuns) {
  Body body("<w:p>" + text("old") + "</w:p>");
  // A null node stands for no properties and must not lead to empty w:rPr elements.
  word::fields::writeField(body.paragraph(0), "=1", "1", pugi::xml_node());
  EXPECT_EQ(body.paragraph(0).select_nodes(".//w:rPr").size(), 0u);
  // Begin, code, separator, result and end, one run each.
  EXPECT_EQ(body.paragraph(0).select_nodes("w:r").size(), 5u);
  EXPECT_EQ(body.text(), "1");
}

TEST(FieldXml, FindsOutermostFieldsInDocumentOrder) {
  Body body(
      // An instruction split over runs, and a result in two runs.
      "<w:p>" + fldChar("begin") + instr(" =SUM(") + instr("ABOVE) ") + fldChar("separate") + text("1") + text("2") +
      fldChar("end") + "</w:p>" +
      // A simple field.
      "<w:p><w:fldSimple w:instr=\" PAGE \">" + text("3") + "</w:fldSimple></w:p>" +
      // A field nested in the instruction: its result joins the outer code.
      "<w:p>" + fldChar("begin") + instr(" =") + complexField(" REF x ", text("5")) + instr("+1 ") +
      fldChar("separate") + text("6") + fldChar("end") + "</w:p>" +
      // A deleted field is not in the document.
      "<w:p><w:del w:id=\"1\" w:author=\"a\">" + fldChar("begin") + "<w:r><w:delInstrText> =9 </w:delInstrText></w:r>" +
      fldChar("end") + "</w:del></w:p>" +
      // A field whose result starts in the next paragraph.
      "<w:p>" + fldChar("begin") + instr(" =2*2 ") + "</w:p><w:p>" + fldChar("separate") + text("4") + fldChar("end") +
      "</w:p>");
  std::vector<word::fields::FieldRef> fields = word::fields::findFields(body.node());
  // Six paragraphs hold four fields to report: REF is counted as part of its outer field, and the
  // deleted one is left out. The later checks index into the list, so a wrong count stops the test
  // here.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].code, " =SUM(ABOVE) ");
  // For a complex field `begin` is the run around the begin character; for a simple field, further
  // down, it is the w:fldSimple element itself.
  EXPECT_EQ(fields[0].begin, body.paragraph(0).first_child());
  EXPECT_EQ(fields[0].paragraph, body.paragraph(0));
  EXPECT_EQ(fields[1].code, " PAGE ");
  EXPECT_EQ(fields[1].begin, body.paragraph(1).child("w:fldSimple"));
  EXPECT_EQ(fields[1].paragraph, body.paragraph(1));
  // The code is joined from " =", the nested result 5 and "+1 ". The nested instruction " REF x "
  // does not appear in it.
  EXPECT_EQ(fields[2].code, " =5+1 ");
  EXPECT_EQ(fields[3].code, " =2*2 ");
  // The deleted field takes up paragraph 3, so this one begins in paragraph 4. `begin` points
  // there, while `paragraph` is the one where the result starts, paragraph 5.
  EXPECT_EQ(fields[3].begin, body.paragraph(4).first_child());
  EXPECT_EQ(fields[3].paragraph, body.paragraph(5));
  EXPECT_TRUE(word::fields::isCalculated(fields[2].code));
  EXPECT_FALSE(word::fields::isCalculated(fields[1].code));
}

TEST(FieldXml, FindsFieldsInTableCells) {
  Body body("<w:tbl><w:tr><w:tc><w:p>" + complexField(" =SUM(ABOVE) ", text("0")) + "</w:p></w:tc></w:tr></w:tbl>");
  std::vector<word::fields::FieldRef> fields = word::fields::findFields(body.node());
  ASSERT_EQ(fields.size(), 1u);
  // The paragraph's parent is the cell, so the way from a field to its place in the table stays
  // open.
  EXPECT_EQ(std::string(fields[0].paragraph.parent().name()), "w:tc");
}

TEST(FieldXml, SetResultLeavesOneRunWithTheFirstResultRunsLook) {
  const std::string bold = "<w:rPr><w:b/></w:rPr>";
  // The old result mixes two runs of different looks with a spelling mark and a bookmark start, to
  // show what goes and what stays.
  Body body("<w:p>" +
            complexField(" =1+1 ", text("1", bold) + "<w:proofErr w:type=\"spellStart\"/>" + text("9") +
                                       "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>") +
            "</w:p>");
  word::fields::setResult(word::fields::findFields(body.node()).at(0), "2");
  pugi::xml_node p = body.paragraph(0);
  EXPECT_EQ(body.text(), "2");
  // The two result runs have become one, which together with begin, code, separator and end makes
  // five.
  EXPECT_EQ(p.select_nodes("w:r").size(), 5u);
  EXPECT_EQ(p.select_nodes("w:proofErr").size(), 0u);
  // The bookmark start survives, since it marks a place in the document and is not part of the old
  // text; the spelling mark referred to words that are gone.
  EXPECT_EQ(p.select_nodes("w:bookmarkStart").size(), 1u);
  pugi::xml_node result = p.select_node("w:r[w:t]").node();
  EXPECT_TRUE(result.child("w:rPr").child("w:b"));
  // The new run follows the separator directly, ahead of the bookmark start that was kept.
  EXPECT_EQ(std::string(result.previous_sibling().child("w:fldChar").attribute("w:fldCharType").value()), "separate");
  // The field is still one field, and found again with the same code.
  std::vector<word::fields::FieldRef> again = word::fields::findFields(body.node());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].code, " =1+1 ");
}

TEST(FieldXml, SetResultReplacesNestedFieldsOfTheResultButNotOfTheCode) {
  // One field is nested on each side of the separator: the 5 belongs to the code, "old" to the
  // result.
  Body body("<w:p>" + fldChar("begin") + instr(" =") + complexField(" REF x ", text("5")) + instr("+1 ") +
            fldChar("separate") + complexField(" REF y ", text("old")) + fldChar("end") + "</w:p>");
  word::fields::setResult(word::fields::findFields(body.node()).at(0), "6");
  // The 5 is the result of REF x in the code, still in place, and the 6 is the new result. REF y
  // has gone together with its text.
  EXPECT_EQ(body.text(), "56");
  EXPECT_EQ(word::fields::findFields(body.node()).at(0).code, " =5+1 ");
}

TEST(FieldXml, SetResultAddsTheSeparatorWhenTheFieldHasNoResult) {
  const std::string italic = "<w:rPr><w:i/></w:rPr>";
  // With no separator there is no result run to take a look from, so the italics are put on the
  // begin character's run.
  Body body("<w:p>" + run(italic + "<w:fldChar w:fldCharType=\"begin\"/>") + instr(" =3 ") + fldChar("end") + "</w:p>");
  word::fields::setResult(word::fields::findFields(body.node()).at(0), "3");
  pugi::xml_node p = body.paragraph(0);
  EXPECT_EQ(body.text(), "3");
  pugi::xml_node result = p.select_node("w:r[w:t]").node();
  // The look came from the begin run, the one place in this field that has italics.
  EXPECT_TRUE(result.child("w:rPr").child("w:i"));
  // The result lies before the end character, so it is inside the field and not behind it.
  EXPECT_EQ(std::string(result.next_sibling().child("w:fldChar").attribute("w:fldCharType").value()), "end");
}

TEST(FieldXml, SetResultJoinsAResultSpanningParagraphs) {
  // The result runs from the first paragraph through the second into the third, where text follows
  // the end of the field.
  Body body("<w:p>" + fldChar("begin") + instr(" =1 ") + fldChar("separate") + text("a") + "</w:p><w:p>" + text("b") +
            "</w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + text("c") + fldChar("end") + text(" after") +
            "</w:p><w:p>" + text("next") + "</w:p>");
  word::fields::setResult(word::fields::findFields(body.node()).at(0), "1");
  // The first three paragraphs have become one: what followed the field moved up behind the new
  // result, and "next" keeps its own paragraph.
  EXPECT_EQ(body.text(), "1 after|next");
}

TEST(FieldXml, SetResultOfASimpleField) {
  // A simple field has no field characters; its children are the result, so these are replaced and
  // the element with its code stays.
  Body body("<w:p><w:fldSimple w:instr=\" =2 \">" + text("x", "<w:rPr><w:u w:val=\"single\"/></w:rPr>") + text("y") +
            "</w:fldSimple></w:p>");
  word::fields::setResult(word::fields::findFields(body.node()).at(0), "2");
  pugi::xml_node simple = body.paragraph(0).child("w:fldSimple");
  EXPECT_EQ(body.text(), "2");
  EXPECT_EQ(simple.select_nodes("w:r").size(), 1u);
  // As with complex fields, the first of the old runs gives the look, here the underline.
  EXPECT_TRUE(simple.child("w:r").child("w:rPr").child("w:u"));
}

TEST(FieldXml, SetResultLeavesADeletedCopyAlone) {
  // The deleted copy has a complete set of field characters ahead of the live field in the same
  // paragraph, so a search for the first separator would land in the wrong one.
  Body body("<w:p><w:del w:id=\"1\" w:author=\"a\">" + fldChar("begin") +
            "<w:r><w:delInstrText> =9 </w:delInstrText></w:r>" + fldChar("separate") + run("<w:delText>9</w:delText>") +
            fldChar("end") + "</w:del>" + complexField(" =1 ", text("0")) + "</w:p>");
  std::vector<word::fields::FieldRef> fields = word::fields::findFields(body.node());
  ASSERT_EQ(fields.size(), 1u);
  word::fields::setResult(fields[0], "1");
  EXPECT_EQ(body.text(), "1");
  // The deleted text is still there, so undoing the deletion would bring back the old field as it
  // was.
  EXPECT_EQ(body.paragraph(0).select_nodes(".//w:delText").size(), 1u);
}

// Readers that did not write the field show its result without repair.
TEST(FieldXml, OtherReadersShowTheWrittenResult) {
  Body body("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>$$x$$</w:t></w:r></w:p>");
  pugi::xml_node p = body.paragraph(0);
  // The result is passed in ready-made; writeField() stores it beside the code, so readers need
  // not evaluate the formula.
  word::fields::writeField(p, "=1234,5 \\# \"#" + kNbsp + "##0,00\"", "1" + kNbsp + "234,50",
                           p.child("w:r").child("w:rPr"));
  testsupport::TempDir dir;
  testsupport::writeDocx(dir / "field.docx", xml(p));

  // A command that fails turns into a text that cannot match, so the comparison below reports it.
  // python-docx gives the text of the runs without the instructions.
  std::string python = testsupport::commandOutput(
                           "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                           "print(d.paragraphs[0].text, end='')\" '" +
                           (dir / "field.docx").string() + "'")
                           .value_or("python-docx failed");
  EXPECT_EQ(python, "1" + kNbsp + "234,50");

  // A profile of its own inside the temporary directory keeps this run apart from the user's
  // settings and from an office already open. The timeout ends a conversion that hangs, and error
  // output is collected with the rest.
  ASSERT_TRUE(testsupport::commandOutput("timeout 120 soffice -env:UserInstallation=file://" +
                                         (dir / "profile").string() + " --headless --convert-to txt:Text --outdir '" +
                                         dir.path().string() + "' '" + (dir / "field.docx").string() + "' 2>&1"))
      << "LibreOffice (soffice) must be installed";
  // The converter names its output after the input, with the new extension.
  std::string converted = testsupport::readFile(dir / "field.txt");
  // Looks for the result within the text, because the export may add characters such as a line end
  // around it.
  EXPECT_NE(converted.find("1" + kNbsp + "234,50"), std::string::npos) << converted;
}

}  // namespace

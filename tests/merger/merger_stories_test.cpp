// Templates whose keywords stand in every story: page headers and footers,
// footnotes, text boxes. Each merge leaves no keyword anywhere, and other
// readers (python-docx, LibreOffice's PDF) show the values.
#include <gmock/gmock.h>

#include "merge_run.h"
#include "scanner/doc_parser.h"
#include "story_docx.h"
#include "word/office_converter.h"

namespace mergetest {
namespace {

using testing::HasSubstr;
using testing::Not;

// The no-break space, which appears in the expected French amounts where the picture has a plain
// blank.
const std::string nbsp = "\u00A0";
// The paragraph that opens a table block. It is written as one run, and the table that follows it
// holds the template row.
const std::string opener = "<w:p><w:r><w:t>$$table condition=\"Line:Order=Order:Id\"$$</w:t></w:r></w:p>";

// Line `number` of an order, in the template row 2 + number - 1.
std::string line(int number, const std::string& label, const std::string& qty, const std::string& amount) {
  const int at = 1 + number;
  return row({cell("Line:Number", std::to_string(number), 1, at), cell("Line:Qty", qty, 2, at),
              cell("Line:Amount", amount, 3, at), cell("Line:Label", label, 4, at)});
}

// The amounts add up to 19.60 + 87.50 + 101.60 = 208.70 and the quantities to 2 + 3 + 1 = 6. The
// totals expected further down rest on these sums, so a changed value here changes them too.
const std::string threeLines =
    valueTable({line(1, "Vis", "2", "19.60"), line(2, "Écrous", "3", "87.50"), line(3, "Clous", "1", "101.60")});

// Every text of every part of a saved package, as python-docx reads the
// document: its paragraphs and tables, its headers and footers, and the
// notes and text boxes through their XML.
std::string readAllWithPythonDocx(const std::filesystem::path& docx) {
  // Every printed line starts with a mark for its origin: P for a paragraph, R for a table row, B
  // for a text box, H, F and FH for header, footer and first-page header, and N for a note. Tables
  // in headers and footers get an R after that mark, as in FR. A header linked to the previous
  // section is skipped, as it has no text of its own, and so are footnotes with a w:type, which
  // are separators and not notes.
  const std::string script =
      "import sys, docx\n"
      "from docx.oxml.ns import qn\n"
      "d = docx.Document(sys.argv[1])\n"
      "texts = lambda element: ''.join(t.text or '' for t in element.iter(qn('w:t')))\n"
      "for p in d.paragraphs: print('P:' + p.text)\n"
      "for t in d.tables:\n"
      "    for r in t.rows: print('R:' + '|'.join(c.text for c in r.cells))\n"
      "for box in d.element.body.iter(qn('w:txbxContent')): print('B:' + texts(box))\n"
      "for s in d.sections:\n"
      "    for kind, part in (('H', s.header), ('F', s.footer), ('FH', s.first_page_header)):\n"
      "        if not part.is_linked_to_previous:\n"
      "            for p in part.paragraphs: print(kind + ':' + p.text)\n"
      "            for t in part.tables:\n"
      "                for r in t.rows: print(kind + 'R:' + '|'.join(c.text for c in r.cells))\n"
      "for part in d.part.package.parts:\n"
      "    if part.partname.endswith('/footnotes.xml'):\n"
      "        from lxml import etree\n"
      "        for note in etree.fromstring(part.blob).iter(qn('w:footnote')):\n"
      "            if note.get(qn('w:type')) is None: print('N:' + texts(note))\n";
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "read.py", script);
  // If the script fails, the function returns a sentence naming the document instead of its text,
  // so the caller's substring checks fail and show the reason.
  return testsupport::commandOutput("/usr/bin/python3 " + testsupport::shellQuoted((dir / "read.py").string()) + " " +
                                    testsupport::shellQuoted(docx.string()))
      .value_or("python-docx could not read " + docx.string());
}

// Converts the saved document with LibreOffice and returns the text of the PDF. The PDF goes
// beside the document under a fixed name, so a second call for the same folder writes to the same
// path.
std::string pdfOf(const std::filesystem::path& docx) {
  word::OfficeConverter::Options options;
  options.environment = {"LC_ALL=C"};
  word::OfficeConverter office(options);
  const auto pdf = docx.parent_path() / "out.pdf";
  office.convert({docx.string(), pdf.string(), "pdf"});
  return testsupport::pdfText(pdf);
}

// Every part of the saved package that holds text.
void expectNoKeywordLeft(const std::filesystem::path& docx) {
  // The search runs on the raw XML of the parts under word/, which takes in headers, footers and
  // footnotes as well as the body. Relationship parts are left out because they hold links between
  // parts, not text.
  for (const auto& [name, xml] : testsupport::readPackage(docx)) {
    if (name.rfind("word/", 0) == 0 && name.find("_rels") == std::string::npos) {
      EXPECT_THAT(xml, Not(HasSubstr("$$"))) << name;
    }
  }
}

// Runs the scanner over a template and returns the request it builds, which lists the fields and
// table cells to ask for. The page name and id have to be set before parser runs; they come back
// as the object's name "Order" and id "1".
std::string requestOf(const std::filesystem::path& path) {
  testsupport::RecordingMessageBox box;
  scanner::DocParser scan(box);
  scan.wo(std::make_shared<word::Application>());
  scan.templateFilenameLocation(path.string());
  scan.nomPage("Order");
  scan.idPage("1");
  scan.parser();
  return scan.getXMLDoc();
}

// tests/merger/fixtures/stories_template.fodt, saved as .docx by LibreOffice
// here: a page header and footer, a footnote, a text frame, and a table
// block with LibreOffice's AutoSum (=sum <C2>) under its template row.
TEST(StoriesTemplate, LibreOfficesTemplateIsFilledInEveryStory) {
  MergeRun run;
  {
    // The inner block ends the converter's life before the template is scanned and merged.
    word::OfficeConverter office;
    office.convert({(testsupport::sourceDir() / "tests/merger/fixtures/stories_template.fodt").string(),
                    run.templatePath.string(), "docx"});
  }
  // Order:Number stands in the header and in the text frame, yet the request asks for it once. The
  // cells of the block are listed as cell-template entries with their column and with row 2, the
  // template row, and not as plain fields.
  EXPECT_EQ(requestOf(run.templatePath),
            "<object name=\"Order\" id=\"1\"><field name=\"Client:Name\"/><table condition=\"Line:Order=Order:Id\">"
            "<row><cell-template name=\"Line:Number\" numCol=\"1\" numRow=\"2\"/>"
            "<cell-template name=\"Line:Label\" numCol=\"2\" numRow=\"2\"/>"
            "<cell-template name=\"Line:Amount\" numCol=\"3\" numRow=\"2\"/></row></table>"
            "<field name=\"Order:Delivery\"/><field name=\"Order:Number\"/><field name=\"Order:Date\"/>"
            "<field name=\"Order:Total\"/></object>");
  // The answer numbers the rows 2, 3 and 4: the first record goes into the template row, the other
  // two into rows the merge has to add.
  const std::string lines = valueTable(
      {row({cell("Line:Number", "1", 1, 2), cell("Line:Label", "Vis", 2, 2), cell("Line:Amount", "19.60", 3, 2)}),
       row({cell("Line:Number", "2", 1, 3), cell("Line:Label", "Écrous", 2, 3), cell("Line:Amount", "87.50", 3, 3)}),
       row({cell("Line:Number", "3", 1, 4), cell("Line:Label", "Clous", 2, 4), cell("Line:Amount", "101.60", 3, 4)})});
  run.mergeTemplate(values(field("Client:Name", "Dupont SA") + lines + field("Order:Delivery", "Lyon") +
                           field("Order:Number", "C-42") + field("Order:Date", "18/12/2026") +
                           field("Order:Total", "208.7")));
  // The message after the check is read only when the check fails, so an empty list is not indexed
  // here.
  ASSERT_TRUE(run.messages().empty()) << run.messages()[0];
  expectNoKeywordLeft(run.outPath);
  const std::string read = readAllWithPythonDocx(run.outPath);
  // The text box is expected twice because the saved XML holds two w:txbxContent elements for it,
  // and both copies must be filled or some readers would show the keyword. The last record and the
  // total are matched as one string, which proves that the total row directly follows the inserted
  // rows.
  for (const std::string& expected : std::vector<std::string>{
           "H:Commande C-42 du 18/12/2026\n", "F:Client : Dupont SA –   208,70" + nbsp + "€\n", "N:Livraison : Lyon\n",
           "B:Référence C-42\nB:Référence C-42\n", "R:3|Clous|101.60\nR:Total||208,70\n", "P:Bonjour Dupont SA,\n"}) {
    EXPECT_THAT(read, HasSubstr(expected));
  }
  // The PDF shows what a reader sees on the page, so it also catches a value that is in the XML
  // but not displayed.
  const std::string pdf = pdfOf(run.outPath);
  for (const char* expected :
       {"Commande C-42 du 18/12/2026", "Livraison : Lyon", "Référence C-42", "Dupont SA", "208,70"}) {
    EXPECT_THAT(pdf, HasSubstr(expected));
  }
  EXPECT_THAT(pdf, Not(HasSubstr("$$")));
}

// A template python-docx writes: headers and footers of its own, Word's
// SUM(C2) under the template row, a formatted total in English.
TEST(StoriesTemplate, PythonDocxsTemplateIsFilledInEveryStory) {
  MergeRun run;
  // The table's first row stays empty as the heading, and Python's cell(1, i) is row 2, the
  // template row that C2 refers to. The field's backslash passes through two languages: four in
  // this source are two in the Python script and one in the field code. The closing $$fin$$ shares
  // its paragraph with ordinary text that must survive.
  const std::string script =
      "import sys, docx\n"
      "from docx.oxml import parse_xml\n"
      "d = docx.Document()\n"
      "s = d.sections[0]\n"
      "s.different_first_page_header_footer = True\n"
      "s.header.paragraphs[0].text = 'Order $$Order:Number$$'\n"
      "s.first_page_header.paragraphs[0].text = 'First page of $$Order:Number$$ for $$Client:Name$$'\n"
      "s.footer.paragraphs[0].text = 'Total due: $$Order:Total#format=\"#,##0.00\"$$'\n"
      "d.add_paragraph('Dear $$Client:Name$$,')\n"
      "d.add_paragraph('$$table condition=\"Line:Order=Order:Id\"$$')\n"
      "t = d.add_table(rows=3, cols=4)\n"
      "for i, text in enumerate(['$$Line:Number$$', '$$Line:Qty$$', '$$Line:Amount$$', '$$Line:Label$$']):\n"
      "    t.cell(1, i).text = text\n"
      "t.cell(2, 0).text = 'Total'\n"
      "t.cell(2, 2).paragraphs[0]._p.append(parse_xml('<w:fldSimple xmlns:w=\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\" w:instr=\" =SUM(C2) \\\\# &quot;0.00&quot; \"><w:r><w:t>0.00</w:t></w:r>"
      "</w:fldSimple>'))\n"
      "d.add_paragraph('$$fin$$Thank you.')\n"
      "d.save(sys.argv[1])\n";
  testsupport::writeFile(run.dir / "make.py", script);
  // Without a template there is nothing to merge, so a failing script ends the test here.
  ASSERT_TRUE(testsupport::commandOutput("/usr/bin/python3 " +
                                         testsupport::shellQuoted((run.dir / "make.py").string()) + " " +
                                         testsupport::shellQuoted(run.templatePath.string())))
      << "python-docx could not write the template";
  // The order's total is 1208.7 while the lines add up to 208.70. The two differ on purpose of the
  // check: the footer must show the field that was sent, and the table must show the sum it
  // calculated.
  run.mergeTemplate(values(field("Order:Number", "C-42") + field("Client:Name", "Dupont SA") +
                           field("Order:Total", "1208.7") + threeLines));
  ASSERT_TRUE(run.messages().empty()) << run.messages()[0];
  expectNoKeywordLeft(run.outPath);
  const std::string read = readAllWithPythonDocx(run.outPath);
  // The same kind of amount appears in two forms: the footer's picture groups with a comma and
  // gives 1,208.70, while the sum's own picture "0.00" gives 208.70.
  for (const char* expected :
       {"P:Dear Dupont SA,\n", "H:Order C-42\n", "FH:First page of C-42 for Dupont SA\n", "F:Total due: 1,208.70\n",
        "R:1|2|19.60|Vis\n", "R:3|1|101.60|Clous\nR:Total||208.70|\n"}) {
    EXPECT_THAT(read, HasSubstr(expected));
  }
  const std::string pdf = pdfOf(run.outPath);
  // One page: its header and footer are the first page's.
  for (const char* expected : {"First page of C-42 for Dupont SA", "Dear Dupont SA", "208.70"}) {
    EXPECT_THAT(pdf, HasSubstr(expected));
  }
}

// Totals under the template row of a block that receives three records.
struct TotalCase {
  const char* name;
  // The field code, already escaped for an XML attribute, hence &quot; and &lt; in the cases.
  const char* code;
  const char* total;
};
void PrintTo(const TotalCase& c, std::ostream* out) { *out << c.name; }

class TotalsUnderTheRows : public testing::TestWithParam<TotalCase> {};

TEST_P(TotalsUnderTheRows, CoverEveryRowMadeFromTheTemplateRow) {
  MergeRun run;
  // A simple field whose stored result is 0.00, so a total that is not recalculated would be seen
  // at once.
  const std::string totalCell = "<w:tc><w:p><w:fldSimple w:instr=\"" + std::string(GetParam().code) +
                                "\"><w:r><w:t>0.00</w:t></w:r></w:fldSimple></w:p></w:tc>";
  std::string table = testsupport::table({{"N", "Qty", "Amount", "Label"},
                                          {"$$Line:Number$$", "$$Line:Qty$$", "$$Line:Amount$$", "$$Line:Label$$"},
                                          {"Total", "", "", ""}});
  // This text must equal, character for character, what the table helper writes for an empty cell,
  // as the search below depends on it.
  const std::string emptyCell = "<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr><w:p></w:p></w:tc>";
  const std::size_t lastRow = table.rfind("<w:tr>");
  // The search starts in the last row and finds its first empty cell, the one under Qty. The
  // position just past it is the start of the cell under Amount, which is replaced by the formula,
  // so the total sits in column C.
  table.replace(table.find(emptyCell, lastRow) + emptyCell.size(), emptyCell.size(), totalCell);
  run.merge(opener + table + "<w:p><w:r><w:t>$$fin$$</w:t></w:r></w:p>", values(threeLines));
  ASSERT_TRUE(run.messages().empty()) << run.messages()[0];
  const auto rows = run.table();
  // Five rows are the heading, three records and the total. The assertion also guards the access
  // to rows[4].
  ASSERT_EQ(rows.size(), 5u) << testing::PrintToString(rows);
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Total", "", GetParam().total, ""}));
}

// The codes name row 2 alone, but the result must cover rows 2 to 4. Over column C that is 208.70;
// the block B2:C2 takes in the quantities as well, so 208.70 + 6 gives 214.70. The Word codes
// carry a number picture, while the LibreOffice codes have none and take their two decimals from
// the stored 0.00.
INSTANTIATE_TEST_SUITE_P(Formulas, TotalsUnderTheRows,
                         testing::Values(TotalCase{"WordCell", "=SUM(C2) \\# &quot;0.00&quot;", "208.70"},
                                         TotalCase{"WordOneCellRange", "=SUM(C2:C2) \\# &quot;0.00&quot;", "208.70"},
                                         TotalCase{"WordBlock", "=SUM(B2:C2) \\# &quot;0.00&quot;", "214.70"},
                                         // LibreOffice's keep the form of their stored result.
                                         TotalCase{"LibreOfficeCell", "=sum &lt;C2&gt;", "208.70"},
                                         TotalCase{"LibreOfficeRanges", "=ooow:sum &lt;C2:C2&gt;", "208.70"},
                                         TotalCase{"LibreOfficeBlock", "=sum &lt;B2:C2&gt;", "214.70"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A block that receives no record keeps its table and its template row, with
// empty cells; keywords of the other stories go too.
TEST(StoriesTemplate, AnOrderWithoutLinesAndAnUnknownObjectLeaveNoKeyword) {
  testsupport::Stories stories;
  stories.main =
      opener +
      testsupport::table({{"N", "Amount"}, {"$$Line:Number$$", "$$Line:Amount#format=\"0,00\"$$"}, {"Total", "x"}}) +
      testsupport::p("$$fin$$ $$Client:Name$$");
  stories.header = testsupport::p("Order $$Order:Number$$");
  stories.footnote = testsupport::p("$$Order:Note$$");
  // Two ways of having no lines: an object that is known but has an empty table, and an answer
  // with no fields at all. Both must leave the same table, and a fresh run for each answer keeps
  // their files and messages apart.
  for (const std::string& answer : {values(field("Order:Number", "C-42") + "<table/>"), values("")}) {
    MergeRun run;
    testsupport::writeStoriesDocx(run.templatePath, stories);
    run.mergeTemplate(answer);
    EXPECT_TRUE(run.messages().empty()) << testing::PrintToString(run.messages());
    expectNoKeywordLeft(run.outPath);
    // The template row stays as a row of empty cells, and the heading and total row around it keep
    // their text.
    EXPECT_EQ(run.table(), (std::vector<std::vector<std::string>>{{"N", "Amount"}, {"", ""}, {"Total", "x"}}));
  }
}

TEST(StoriesTemplate, ABlockAndMultiValuesInAFooterAreFilledThere) {
  MergeRun run;
  testsupport::Stories stories;
  stories.main = testsupport::p("Body");
  stories.header = testsupport::p("Tel: $$multival(Client:Phone,\" / \")$$");
  // The template row is the first row of this table, and its second cell holds a plain keyword
  // beside a multi-value one.
  stories.footer =
      opener + testsupport::table({{"$$Line:Number$$", "$$Line:Label$$ $$multival(Line:Kind,\"+\")$$"}, {"end", ""}});
  testsupport::writeStoriesDocx(run.templatePath, stories);
  // Unlike the function of the same name above, this one numbers rows from 1, as the table has no
  // heading. The label and the kinds both go to column 2, because their keywords share that cell.
  auto line = [](int n, const std::string& label, const std::string& kinds) {
    return row({cell("Line:Number", std::to_string(n), 1, n), cell("Line:Label", label, 2, n),
                cell("Line:Kind", kinds, 2, n)});
  };
  run.mergeTemplate(values(field("Client:Phone", "01@@@02") +
                           valueTable({line(1, "Vis", "a@@@b"), line(2, "Clous", "c"), line(3, "Écrous", "d")})));
  ASSERT_TRUE(run.messages().empty()) << run.messages()[0];
  expectNoKeywordLeft(run.outPath);
  const std::string read = readAllWithPythonDocx(run.outPath);
  // The second phone starts a paragraph of its own, so it prints with a second H mark. The
  // separator " / " does not show, since it stands between fields and only one is named.
  EXPECT_THAT(read, HasSubstr("H:Tel: 01\nH:02\n"));
  // A line break within a cell stays inside its row: kinds a and b give "Vis a" and "b" in the
  // cell of record 1.
  EXPECT_THAT(read, HasSubstr("FR:1|Vis a\nb\nFR:2|Clous c\nFR:3|Écrous d\nFR:end|\n"));
}

// name#format="P" outside a block: the field is asked for by its name and
// shown through the picture.
struct FormattedCase {
  const char* name;
  const char* keyword;
  const char* value;
  // The text that replaces the keyword; an empty string means that it disappears and the text
  // around it closes up.
  std::string shown;
};
void PrintTo(const FormattedCase& c, std::ostream* out) { *out << c.name; }

class FormattedOutsideTables : public testing::TestWithParam<FormattedCase> {};

TEST_P(FormattedOutsideTables, ShowTheValueThroughThePicture) {
  MergeRun run;
  testsupport::Stories stories;
  // The keyword stands in the body and in the footer, so one value must reach two stories.
  stories.main = testsupport::p(std::string("Total: ") + GetParam().keyword + ".");
  stories.footer = testsupport::p(std::string("Due ") + GetParam().keyword);
  testsupport::writeStoriesDocx(run.templatePath, stories);
  // The picture is cut from the name before the request is made: the field is Order:Total without
  // "#format", and it is listed once for its two places.
  EXPECT_EQ(requestOf(run.templatePath), "<object name=\"Order\" id=\"1\"><field name=\"Order:Total\"/></object>");
  EXPECT_EQ(run.mergeTemplate(values(field("Order:Total", GetParam().value))), "Total: " + GetParam().shown + ".\n");
  EXPECT_THAT(readAllWithPythonDocx(run.outPath), HasSubstr("F:Due " + GetParam().shown + "\n"));
  EXPECT_TRUE(run.messages().empty()) << run.messages()[0];
}

// In the French picture both blanks come out as no-break spaces, between the thousands and before
// the euro sign: 1107.1 becomes 1 107,10 €. The "\#" switch in front of a picture is accepted and
// not shown. The no-value marker gives nothing, not a zero, so the body reads "Total: ." in that
// case.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormattedOutsideTables,
    testing::Values(FormattedCase{"French", "$$Order:Total#format=\"# ##0,00 €\"$$", "1107.1",
                                  "1" + nbsp + "107,10" + nbsp + "€"},
                    FormattedCase{"FrenchWithSwitch", "$$Order:Total#format=\"\\# 0,00\"$$", "107.1", "107,10"},
                    FormattedCase{"English", "$$Order:Total#format=\"#,##0.00\"$$", "1107.1", "1,107.10"},
                    FormattedCase{"NoValue", "$$Order:Total#format=\"#,##0.00\"$$", "<%UNKNOWN%>", ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mergetest

// A template saved by LibreOffice (fixtures/order_template.docx, converted
// from order_template.fodt with `soffice --headless --convert-to docx`),
// merged with the example value document, and read back by python-docx.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_output.h"
#include "merge_run.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/fields.h"
#include "word/office_converter.h"
#include "word/selection.h"
#include "word/table.h"

namespace mergetest {
namespace {

// The no-break space expected between "1" and "234,50". A named constant keeps it visible, since
// it looks like an ordinary blank in the source.
const std::string nbsp = "\u00A0";

// Paths start at the source directory, so the tests do not depend on the directory they are run
// from.
std::filesystem::path fixture(const std::string& name) {
  return testsupport::sourceDir() / "tests" / "merger" / "fixtures" / name;
}

TEST(LibreOfficeTemplate, MergesTheExampleAndAnotherReaderSeesTheResult) {
  MergeRun run;
  run.templatePath = fixture("order_template.docx");
  // Fixtures go through mergeTemplate, not merge: merge first writes a new template to
  // templatePath and would overwrite the fixture.
  run.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  EXPECT_TRUE(run.messages().empty());
  EXPECT_EQ(run.generated, 1);
  // The reader prints all body paragraphs before the tables, so the rows come after "Fin du
  // document." wherever the table stands. The last row begins with "|" because its first cell is
  // empty.
  EXPECT_EQ(readWithPythonDocx(run.outPath),
            "Commande livrée à Lyon.\n"
            "Téléphone : 01 23,office\n"
            "Lignes :\n"
            "Joignable au :\n"
            "01 23,office\n"
            "06 78,mobile\n"
            "Fin du document.\n"
            "Label|Amount\n"
            "Delivery|1" +
                nbsp +
                "234,50\n"
                "|   99,00\n");
}

TEST(LibreOfficeTemplate, TheLegacyBinaryTemplateMergesAsItsDocxDoes) {
  // fixtures/order_template.doc: `soffice --headless --convert-to "doc:MS Word 97" order_template.fodt`.
  MergeRun docx;
  docx.templatePath = fixture("order_template.docx");
  docx.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  MergeRun legacy;
  legacy.templatePath = fixture("order_template.doc");
  const std::string before = testsupport::readFile(legacy.templatePath);
  legacy.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  EXPECT_TRUE(legacy.messages().empty());
  EXPECT_EQ(legacy.generated, 1);
  // The .docx result is the yardstick instead of a fixed text, so both formats must agree even
  // when the fixture's content changes.
  EXPECT_EQ(readWithPythonDocx(legacy.outPath), readWithPythonDocx(docx.outPath));
  EXPECT_EQ(testsupport::readFile(legacy.templatePath), before);
}

// The engine's template as LibreOffice saved it (tests/word/fixtures), in
// each format Documents.Open reads, merged by the merger with three lines; a
// total formula is then added below them as the template's author would,
// and other readers read the result.
class LibreOfficeSavedTemplate : public testing::TestWithParam<const char*> {
 protected:
  // Record `id` of the table block, in the table's row id + 1.
  static std::string line(int id, const std::string& name, const std::string& qty) {
    // Row 1 holds the headings, so record 1 goes to row 2 and record 3 to row 4. The quantity's
    // picture gives two decimals with a comma: "2.5" reads as "2,50".
    return row({cell("Line:Id", std::to_string(id), 1, 1 + id), cell("Line:Name", name, 2, 1 + id),
                cell("Line:Qty", qty, 3, 1 + id, "\\# \"0,00\"")});
  }

  // Each test starts from a finished merge: the template is filled, the output reopened, a total
  // added and the outcome saved as a second file, result.docx, which the tests then read.
  void SetUp() override {
    run.templatePath = testsupport::sourceDir() / "tests/word/fixtures" / GetParam();
    run.parser.keepFields(true);  // the totals formula added below reads live amounts
    run.mergeTemplate(values(field("Client:Name", "Ann Smith") + field("Doc:Link", "example.com") +
                             field("Doc:Total", "") + field("Doc:Nested", "deep") + field("Doc:End", "here") +
                             valueTable({line(1, "Alpha", "2.5"), line(2, "Beta", "10"), line(3, "Gamma", "0.25")})));
    // The message is streamed only if the assertion fails, and then the list has a first entry, so
    // the index is valid.
    ASSERT_TRUE(run.messages().empty()) << run.messages()[0];
    auto document = run.application->Documents().Open(run.outPath.string());
    word::Find& find = document->Selection().Find();
    // A successful search moves the selection onto the word, and that is how Tables(1) below
    // reaches the table around it. Without the ASSERT, a miss would leave the selection elsewhere.
    find.Text("Total");
    ASSERT_TRUE(find.Execute(word::ExecuteOptions{}));
    // Row 5 follows the heading and three lines, and column 3 is the quantity. The sum is 2.50 +
    // 10.00 + 0.25, shown as "12,75".
    document->Selection().Tables(1).Cell(5, 3).Formula("=SUM(ABOVE)", "0,00");
    document->Fields().Update();
    document->SaveAs(result.string());
    // The changes are already in result.docx, so closing without saving loses nothing.
    document->Close(word::wdDoNotSaveChanges);
  }

  MergeRun run;
  // This must stay declared after run, because members are initialised in order of declaration and
  // the path is built from run.dir.
  std::filesystem::path result = run.dir / "result.docx";
};

TEST_P(LibreOfficeSavedTemplate, ReadsBackInPythonDocx) {
  // The prefixes P and R tell paragraphs from table rows in the output. Through this reader the
  // link's text does not appear after "Site: "; the LibreOffice test below looks for it.
  const std::string script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "for p in d.paragraphs: print('P:' + p.text)\n"
      "for r in d.tables[0].rows: print('R:' + '|'.join(c.text for c in r.cells))\n";
  testsupport::writeFile(run.dir / "read.py", script);
  const auto read =
      testsupport::commandOutput("/usr/bin/python3 " + testsupport::shellQuoted((run.dir / "read.py").string()) + " " +
                                 testsupport::shellQuoted(result.string()));
  ASSERT_TRUE(read) << "python-docx could not read the result";
  EXPECT_EQ(*read,
            "P:Dear Ann Smith, welcome.\nP:Site: \nP:Lines:\nP:Nested:\nP:End here.\n"
            "R:Id|Name|Qty\nR:1|Alpha|2,50\nR:2|Beta|10,00\nR:3|Gamma|0,25\nR:Total||12,75\n");
}

TEST_P(LibreOfficeSavedTemplate, ConvertsToTextInLibreOffice) {
  // A profile of its own keeps this soffice apart from one already running, which could otherwise
  // take over the request or hold the profile's lock.
  const std::string profile = "file://" + (run.dir / "profile").string();
  // The converter writes into the current directory, hence the cd. The time limit ends a hanging
  // conversion, which then fails the assertion.
  ASSERT_TRUE(testsupport::commandOutput("cd " + testsupport::shellQuoted(run.dir.path().string()) +
                                         " && timeout 120 soffice -env:UserInstallation=" + profile +
                                         " --headless --convert-to txt:Text result.docx >/dev/null 2>&1"));
  const std::string read = testsupport::readFile(run.dir / "result.txt");
  for (const char* expected :
       {"Dear Ann Smith, welcome.", "Site: example.com", "Gamma", "12,75", "deep", "End here."}) {
    EXPECT_THAT(read, testing::HasSubstr(expected));
  }
  // No keyword delimiter may be left anywhere, the nested and linked parts included.
  EXPECT_THAT(read, testing::Not(testing::HasSubstr("$$")));
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeSavedTemplate,
                         testing::Values("merge_template.docx", "merge_template.doc", "merge_template.rtf"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           const std::string name = tested.param;
                           // Test names may hold only letters, digits and underscores, so the part
                           // behind the dot is used: "merge_template.rtf" gives "rtf".
                           return name.substr(name.find('.') + 1);
                         });

// LibreOffice recalculates formula fields on opening, by its own number
// conventions; the merged document must read there as python-docx reads it.
class LibreOfficeReading : public testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeReading, ThePdfShowsTheAmountsPythonDocxReads) {
  MergeRun run;
  run.templatePath = fixture("order_template.docx");
  run.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  ASSERT_TRUE(run.messages().empty());
  word::OfficeConverter::Options options;
  // The locale reaches the converter through its environment. The two tested ones use different
  // decimal marks, yet the amounts must come out the same.
  options.environment = {std::string("LC_ALL=") + GetParam()};
  word::OfficeConverter converter(options);
  const auto pdf = run.dir / "out.pdf";
  converter.convert({run.outPath.string(), pdf.string(), "pdf"});
  const std::string text = testsupport::plainBlanks(testsupport::pdfText(pdf));
  const std::vector<std::string> amounts = testsupport::amountsReadByPythonDocx(run.outPath);
  // Pinning the list first keeps the loop below from passing on an empty one.
  EXPECT_EQ(amounts, (std::vector<std::string>{"1 234,50", "99,00"}));
  for (const std::string& amount : amounts) EXPECT_THAT(text, testing::HasSubstr(amount));
}

INSTANTIATE_TEST_SUITE_P(Locales, LibreOfficeReading, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           // The locale's own name holds a dot and a hyphen, which a test name may
                           // not, so it gets a descriptive one.
                           return std::string(tested.param) == "C" ? "C" : "DecimalComma";
                         });

}  // namespace
}  // namespace mergetest

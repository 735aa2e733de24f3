// A template saved by LibreOffice (fixtures/order_template.docx, converted
// from order_template.fodt with `soffice --headless --convert-to docx`),
// merged with the example value document, and read back by python-docx.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_output.h"
#include "merge_run.h"
#include "word/office_converter.h"

namespace mergetest {
namespace {

const std::string nbsp = "\u00A0";

std::filesystem::path fixture(const std::string& name) {
  return testsupport::sourceDir() / "tests" / "merger" / "fixtures" / name;
}

TEST(LibreOfficeTemplate, MergesTheExampleAndAnotherReaderSeesTheResult) {
  MergeRun run;
  run.templatePath = fixture("order_template.docx");
  run.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  EXPECT_TRUE(run.messages().empty());
  EXPECT_EQ(run.generated, 1);
  EXPECT_EQ(readWithPythonDocx(run.outPath),
            "Commande livrée à Lyon.\n"
            "Téléphone : 01 23,office\n"
            "Lignes :\n"
            "Joignable au :\n"
            "01 23,office\n"
            "06 78,mobile\n"
            "Fin du document.\n"
            "Label|Amount\n"
            "Delivery|1" + nbsp + "234,50\n"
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
  EXPECT_EQ(readWithPythonDocx(legacy.outPath), readWithPythonDocx(docx.outPath));
  EXPECT_EQ(testsupport::readFile(legacy.templatePath), before);
}

// LibreOffice recalculates formula fields on opening, by its own number
// conventions; the merged document must read there as python-docx reads it.
class LibreOfficeReading : public testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeReading, ThePdfShowsTheAmountsPythonDocxReads) {
  MergeRun run;
  run.templatePath = fixture("order_template.docx");
  run.mergeTemplate(testsupport::readFile(fixture("order_values.xml")));
  ASSERT_TRUE(run.messages().empty());
  word::OfficeConverter::Options options;
  options.environment = {std::string("LC_ALL=") + GetParam()};
  word::OfficeConverter converter(options);
  const auto pdf = run.dir / "out.pdf";
  converter.convert({run.outPath.string(), pdf.string(), "pdf"});
  const std::string text = testsupport::plainBlanks(testsupport::pdfText(pdf));
  const std::vector<std::string> amounts = testsupport::amountsReadByPythonDocx(run.outPath);
  EXPECT_EQ(amounts, (std::vector<std::string>{"1 234,50", "99,00"}));
  for (const std::string& amount : amounts) EXPECT_THAT(text, testing::HasSubstr(amount));
}

INSTANTIATE_TEST_SUITE_P(Locales, LibreOfficeReading, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           return std::string(tested.param) == "C" ? "C" : "DecimalComma";
                         });

}  // namespace
}  // namespace mergetest

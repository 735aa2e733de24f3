// A template saved by LibreOffice (fixtures/order_template.docx, converted
// from order_template.fodt with `soffice --headless --convert-to docx`),
// merged with the example value document, and read back by python-docx.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "merge_run.h"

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

}  // namespace
}  // namespace mergetest

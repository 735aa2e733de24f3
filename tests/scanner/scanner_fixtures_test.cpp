// Templates saved by another word processor: fixtures/NAME.docx is
// `soffice --headless --convert-to docx fixtures/NAME.fodt`.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace scanner {
namespace {

std::string fixture(const std::string& name) {
  return (testsupport::sourceDir() / "tests" / "scanner" / "fixtures" / name).string();
}

TEST(Fixtures, LegacyBinaryOrderTemplateScansAsItsDocxDoes) {
  // fixtures/order.doc: `soffice --headless --convert-to "doc:MS Word 97" fixtures/order.fodt`.
  Scan scan(fixture("order.doc"), "Order", "0000000000000123");
  EXPECT_EQ(scan.run(), testsupport::kWorkedRequest);
  EXPECT_EQ(scan.generated, 1);
  EXPECT_TRUE(scan.box.messages().empty());
}

TEST(Fixtures, OrderTemplateWithKeywordsSplitAcrossRuns) {
  Scan scan(fixture("order.docx"), "Order", "0000000000000123");
  EXPECT_EQ(scan.run(), testsupport::kWorkedRequest);
  EXPECT_EQ(scan.generated, 1);
  EXPECT_TRUE(scan.box.messages().empty());
}

TEST(Fixtures, InvoicesTemplateWithTwoTablesAndAccentedNames) {
  // The header's keyword is not read; the invalid Client:ville ends the scan.
  Scan scan(fixture("invoices.docx"), "Facture", "42");
  EXPECT_EQ(scan.run(),
            "<object name=\"Facture\" id=\"42\">"
            "<field name=\"Élément:Prix\"/><field name=\"élément:Nom\"/>"
            "<table condition=\"Facture:Client=Client:Id\"><row>"
            "<cell-template name=\"Facture:Numéro\" numCol=\"1\" numRow=\"1\"/>"
            "<cell-template name=\"Facture:Total\" numCol=\"2\" numRow=\"1\" format=\"\\# 0,00\"/>"
            "<cell-template name=\"Facture:Date\" numCol=\"1\" numRow=\"2\"/>"
            "<cell-template name=\"Facture:Note\" numCol=\"2\" numRow=\"2\"/>"
            "<cell-template name=\"Facture:Remarque\" numCol=\"2\" numRow=\"2\"/>"
            "</row></table>"
            "<field name=\"Client:Nom\"/><field name=\"fin\"/>"
            "</object>");
  EXPECT_EQ(scan.generated, 1);
  EXPECT_TRUE(scan.box.messages().empty());
}

}  // namespace
}  // namespace scanner

/*
 * Runs the scan command of the talvero binary on templates and compares the XML request it prints,
 * its messages and its exit status. Most templates are written into a temporary directory by the
 * test itself; the OpenDocument ones come from the source tree. The status is 0 for a completed
 * scan, 1 for a scan that failed, which still prints what it had built, and 2 for wrong usage,
 * which prints nothing on standard output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_builder.h"
#include "process.h"

namespace {

using testsupport::p;
using testsupport::table;

using testsupport::Outcome;

Outcome talvero(const std::vector<std::string>& args) { return testsupport::runProgram(TALVERO_BINARY, args); }

TEST(ScanCommand, PrintsTheRequestOfACompletedScan) {
  testsupport::TempDir dir;
  const auto path = dir / "order.docx";
  // The table marker and $$fin$$ stand in paragraphs around the Word table, so its cell is
  // reported inside the table element, while the field before the marker stays directly under
  // object.
  testsupport::writeDocx(path, p("$$Client:Name$$ $$table condition=\"Line:Order=Order:Id\"$$") +
                                   table({{"$$Line:Qty$$"}}) + p("$$fin$$"));
  // The id is given in the joined form --id=VALUE; the failing scan below uses two separate words.
  const Outcome run = talvero({"scan", path.string(), "--type", "Order", "--id=0000000000000123"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "<object name=\"Order\" id=\"0000000000000123\"><field name=\"Client:Name\"/>"
            "<table condition=\"Line:Order=Order:Id\"><row><cell-template name=\"Line:Qty\" numCol=\"1\" "
            "numRow=\"1\"/></row></table></object>\n");
  EXPECT_EQ(run.err, "");

  // Without --type and --id the attributes are still present, but empty.
  const Outcome bare = talvero({"scan", path.string()});
  EXPECT_EQ(bare.status, 0);
  EXPECT_TRUE(bare.out.starts_with("<object name=\"\" id=\"\">")) << bare.out;
}

// LibreOffice's text and template formats of the demo's order template ask
// for what the .docx asks for.
TEST(ScanCommand, OpenDocumentTemplatesScanAsTheirWordOriginal) {
  const auto source = testsupport::sourceDir();
  const Outcome original = talvero({"scan", (source / "src/server/demo/order.docx").string(), "--type", "Order"});
  // The output of the .docx is the expected value for both fixtures, so a failure here would make
  // the comparisons meaningless.
  ASSERT_EQ(original.status, 0) << original.err;
  for (const char* fixture : {"order_template.odt", "order_template.ott"}) {
    const Outcome run = talvero({"scan", (source / "tests/word/fixtures" / fixture).string(), "--type", "Order"});
    EXPECT_EQ(run.status, 0) << fixture << ": " << run.err;
    EXPECT_EQ(run.out, original.out) << fixture;
  }
}

TEST(ScanCommand, AFailedScanPrintsWhatWasBuiltAndTheMessage) {
  testsupport::TempDir dir;
  const auto path = dir / "bad.docx";
  // The orderby word has no value, which makes the scan fail after the field Name was built: the
  // request keeps that field and has no table.
  testsupport::writeDocx(path, p("$$Name$$ $$table condition=\"A=B\" orderby$$"));
  const Outcome run = talvero({"scan", path.string(), "--type", "T", "--id", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "<object name=\"T\" id=\"1\"><field name=\"Name\"/></object>\n");
  EXPECT_EQ(run.err, "talvero: Erreur dans parser : 9 : Subscript out of range\r\nLigne 8\n");
}

TEST(ScanCommand, AMissingTemplateIsReportedByTheScan) {
  testsupport::TempDir dir;
  const Outcome run = talvero({"scan", (dir / "absent.docx").string()});
  EXPECT_EQ(run.status, 1);
  // No object was begun, yet the line end is still printed.
  EXPECT_EQ(run.out, "\n");
  EXPECT_TRUE(run.err.starts_with("talvero: Erreur dans parser : ")) << run.err;
  EXPECT_NE(run.err.find("\r\nLigne 1\n"), std::string::npos) << run.err;
}

TEST(ScanCommand, UsageErrorsAndHelp) {
  testsupport::TempDir dir;
  // In turn: no template, two templates, an option without its value, and an unknown option.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"scan"}, {"scan", "a.docx", "b.docx"}, {"scan", "a.docx", "--type"}, {"scan", "a.docx", "--kind", "x"}}) {
    const Outcome run = talvero(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: talvero scan TEMPLATE"), std::string::npos) << run.err;
  }
  // Help that was asked for goes to standard output with status 0, unlike the usage text after an
  // error.
  const Outcome help = talvero({"scan", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: talvero scan TEMPLATE [--type T] [--id ID]"), std::string::npos);
  EXPECT_NE(talvero({"--help"}).out.find("scan TEMPLATE [--type T] [--id ID]"), std::string::npos);
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "scan_fixture.h"
#include "word/document.h"

namespace scanner {
namespace {

using testsupport::p;
using testsupport::table;

TEST(ScanFailure, OrderByWithoutEqualsStopsTheScanWithoutEvent) {
  BodyScan scan(p("$$Name$$") + p("$$table condition=\"A=B\" orderby$$") + table({{"$$Qty$$"}}));
  EXPECT_EQ(scan.run(), request("<field name=\"Name\"/>"));
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{"Erreur dans parser : 9 : Subscript out of range\r\nLigne 8"});
  const platform::Message& box = scan.box.messages().at(0);
  EXPECT_EQ(box.title, "talvero");
  EXPECT_EQ(box.buttons, platform::Buttons::OK);
  EXPECT_EQ(box.icon, platform::Icon::None);
  EXPECT_EQ(scan.generated, 0);
  EXPECT_EQ(scan.app->Documents().Count(), 1) << "the template stays open";
}

TEST(ScanFailure, OpenerWithoutRightReferenceIsReportedThenReadAsField) {
  BodyScan scan(p("$$table condition=\"Client:Id\"$$ $$Name$$"));
  EXPECT_EQ(scan.run(), request("<field name=\"table condition=&quot;Client:Id&quot;\"/><field name=\"Name\"/>"));
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{"Erreur isTableKeyword 9 : Subscript out of range"});
  EXPECT_EQ(scan.generated, 1);
}

TEST(ScanFailure, FormattedCellWithoutFormatWordStopsTheScan) {
  BodyScan scan(p("$$table condition=\"A=B\"$$") + table({{"$$Qty$$", "$$Amount#x#y$$"}}));
  EXPECT_EQ(scan.run(), request("<table condition=\"A=B\"><row><cell-template name=\"Qty\" numCol=\"1\" "
                                "numRow=\"1\"/></row></table>"));
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{"Erreur dans parser : 9 : Subscript out of range\r\nLigne 11"});
  EXPECT_EQ(scan.generated, 0);
}

TEST(ScanFailure, SecondScanIsRefusedByTheRequestDocument) {
  BodyScan scan(p("$$Name$$"));
  const std::string first = scan.run();
  EXPECT_EQ(scan.run(), first);
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{"Erreur dans parser : -1072896683 : Only one top level "
                                                       "element is allowed in an XML document.\r\nLigne 2"});
  EXPECT_EQ(scan.generated, 1);
}

TEST(ScanFailure, MissingTemplateIsReportedAtTheFirstStep) {
  testsupport::TempDir dir;
  Scan scan((dir / "absent.docx").string());
  EXPECT_EQ(scan.run(), "");
  ASSERT_EQ(scan.box.texts().size(), 1u);
  const std::string text = scan.box.texts()[0];
  EXPECT_TRUE(text.starts_with("Erreur dans parser : ")) << text;
  EXPECT_TRUE(text.ends_with("\r\nLigne 1")) << text;
  EXPECT_EQ(scan.generated, 0);
}

TEST(ScanFailure, ScanWithoutWordApplication) {
  testsupport::RecordingMessageBox box;
  DocParser parser(box);
  parser.parser();
  EXPECT_EQ(box.texts(), std::vector<std::string>{"Erreur dans parser : 91 : Object variable not set (wo)\r\nLigne 1"});
  EXPECT_EQ(parser.getXMLDoc(), "");
}

TEST(SaveDocument, WritesTheRequestTextOrReportsThePath) {
  BodyScan scan(p("$$Name$$ $$multival(A,\"x\")$$"));
  const std::string text = scan.run();
  const auto path = scan.dir / "request.xml";
  scan.parser.saveDocument(path.string());
  EXPECT_EQ(testsupport::readFile(path), text);

  const auto nowhere = scan.dir / "missing" / "request.xml";
  scan.parser.saveDocument(nowhere.string());
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{"erreur dans saveDocument : 75 : Path/File access error (" +
                                                       nowhere.string() + ")"});
}

}  // namespace
}  // namespace scanner

// Keywords in every story of a template: the scan reads the main text, the
// notes, the text boxes, then the headers and footers, as one sequence.
#include <gmock/gmock.h>

#include "scan_fixture.h"
#include "story_docx.h"

namespace scanner {
namespace {

using testsupport::p;
using testsupport::table;

struct StoriesFile {
  testsupport::TempDir dir;
  std::string path = (dir / "template.docx").string();
  explicit StoriesFile(const testsupport::Stories& stories) { testsupport::writeStoriesDocx(path, stories); }
};

struct StoriesScan : StoriesFile, Scan {
  explicit StoriesScan(const testsupport::Stories& stories) : StoriesFile(stories), Scan(path) {}
};

const std::string opener = "$$table condition=\"Line:Order=Order:Id\"$$";

TEST(Stories, KeywordsOfEveryStoryAreRequestedInStoryOrder) {
  testsupport::Stories s;
  s.main = p("Total $$Order:Total$$");
  s.footnote = p("$$Order:Note$$");
  s.textBox = p("$$Client:Name$$");
  s.header = p("Commande $$Order:Number$$ du $$Order:Date$$ $$Order:Total$$");
  s.footer = p(opener) + table({{"N", "Amount"}, {"$$Line:Number$$", "$$Line:Amount#format=\"# ##0,00\"$$"}});
  StoriesScan scan(s);
  EXPECT_EQ(scan.run(), request("<field name=\"Order:Total\"/><field name=\"Order:Note\"/><field name=\"Client:Name\"/>"
                                "<field name=\"Order:Number\"/><field name=\"Order:Date\"/>"
                                "<table condition=\"Line:Order=Order:Id\"><row>"
                                "<cell-template name=\"Line:Number\" numCol=\"1\" numRow=\"2\"/>"
                                "<cell-template name=\"Line:Amount\" numCol=\"2\" numRow=\"2\" format=\"# ##0,00\"/>"
                                "</row></table>"));
  EXPECT_TRUE(scan.box.texts().empty());
  EXPECT_EQ(scan.generated, 1);
}

TEST(Stories, AnOpenBlockEndsWithItsStory) {
  testsupport::Stories s;
  s.main = p(opener) + table({{"$$Line:Number$$"}});
  // In the header the table's keyword is no cell, and "fin" a field.
  s.header = table({{"$$Line:Label$$"}}) + p("$$fin$$");
  StoriesScan scan(s);
  EXPECT_EQ(scan.run(), request("<table condition=\"Line:Order=Order:Id\"><row>"
                                "<cell-template name=\"Line:Number\" numCol=\"1\" numRow=\"1\"/></row></table>"
                                "<field name=\"Line:Label\"/><field name=\"fin\"/>"));
}

TEST(Stories, AFinOpeningTheNextStoryIsAField) {
  testsupport::Stories s;
  s.main = p(opener) + table({{"$$Line:Number$$"}});
  s.footer = p("$$fin$$ $$Order:Number$$");
  StoriesScan scan(s);
  EXPECT_EQ(scan.run(), request("<table condition=\"Line:Order=Order:Id\"><row>"
                                "<cell-template name=\"Line:Number\" numCol=\"1\" numRow=\"1\"/></row></table>"
                                "<field name=\"fin\"/><field name=\"Order:Number\"/>"));
}

TEST(Stories, AnInvalidKeywordEndsTheScanAcrossStories) {
  testsupport::Stories s;
  s.main = p("$$Order:Number$$");
  s.footnote = p("$$order:number$$");
  s.header = p("$$Order:Date$$");
  StoriesScan scan(s);
  EXPECT_EQ(scan.run(), request("<field name=\"Order:Number\"/>"));
}

}  // namespace
}  // namespace scanner

#include <gtest/gtest.h>

#include "scan_fixture.h"
#include "template/names.h"
#include "word/document.h"
#include "word/selection.h"

namespace scanner {
namespace {

using testsupport::p;
using testsupport::table;

TEST(Finder, WithoutMarksFindsNothing) {
  BodyScan scan(p("No keyword here."));
  DocParserProbe& probe = scan.parser;
  probe.open();
  EXPECT_EQ(probe.nextKeyword(), "null");
}

TEST(Finder, InvalidKeywordGivesNullWithTheSelectionOnIt) {
  BodyScan scan(p("$$Name$$ then $$name$$, $$fin$$ $$multival(a,b,\"; \")$$"));
  DocParserProbe& probe = scan.parser;
  probe.open();
  EXPECT_EQ(probe.nextKeyword(), "Name");
  EXPECT_EQ(probe.nextKeyword(), "null");
  EXPECT_EQ(probe.selected(), "$$name$$");
  EXPECT_EQ(probe.nextKeyword(), "fin");
  EXPECT_EQ(probe.nextKeyword(), "multival(a,b,\"; \")");
  EXPECT_EQ(probe.nextKeyword(), "null");
  EXPECT_EQ(probe.selected(), "$$multival(a,b,\"; \")$$") << "a search that finds nothing keeps the selection";
  EXPECT_TRUE(scan.box.messages().empty());
}

TEST(Finder, TellsTheCellOfTheKeywordJustFound) {
  BodyScan scan(p("$$Out$$") + table({{"a", "b", "c"}, {"d", "e", "$$In$$"}}));
  DocParserProbe& probe = scan.parser;
  probe.open();
  ASSERT_EQ(probe.nextKeyword(), "Out");
  EXPECT_FALSE(probe.isWithinTable());
  ASSERT_EQ(probe.nextKeyword(), "In");
  EXPECT_TRUE(probe.isWithinTable());
  EXPECT_EQ(probe.cellNumRow(), 2);
  EXPECT_EQ(probe.cellNumCol(), 3);
}

TEST(Finder, ClassifiersReportTheirOwnFailures) {
  testsupport::RecordingMessageBox box;
  DocParserProbe probe(box);
  EXPECT_TRUE(probe.isTableKeyword("table condition=\"Client:Id=Order:Client\" orderby=\"Order:Date\""));
  EXPECT_FALSE(probe.isTableKeyword("tables condition=\"A=B\""));
  EXPECT_FALSE(probe.isTableKeyword("Name"));
  EXPECT_TRUE(box.messages().empty());
  EXPECT_FALSE(probe.isTableKeyword("table condition=\"Client:Id\""));
  // Without an open template the selection is missing.
  EXPECT_EQ(probe.nextKeyword(), "null");
  EXPECT_FALSE(probe.isWithinTable());
  EXPECT_EQ(probe.cellNumRow(), 0);
  EXPECT_EQ(probe.cellNumCol(), 0);
  EXPECT_EQ(box.texts(), (std::vector<std::string>{
                             "Erreur isTableKeyword 9 : Subscript out of range",
                             "Erreur nextKeyword 91 : Object variable not set (wordSelection)",
                             "Erreur isWithinTable 91 : Object variable not set (wordSelection)",
                             "Erreur cellNumRow 91 : Object variable not set (wordSelection)",
                             "Erreur cellNumCol 91 : Object variable not set (wordSelection)",
                         }));
}

TEST(IsChild, MatchesExactNamesAmongTheChildren) {
  testsupport::RecordingMessageBox box;
  DocParserProbe probe(box);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("object");
  NameIndex children(root);
  EXPECT_FALSE(probe.isChild("A", children));
  root.append_child("field").append_attribute("name") = "A";
  root.append_child("table").append_attribute("condition") = "B=C";
  EXPECT_FALSE(probe.isChild("B", children));
  root.append_child("field").append_attribute("name") = "B";
  EXPECT_TRUE(probe.isChild("B", children));
  EXPECT_FALSE(probe.isChild("b", children));
  EXPECT_TRUE(probe.isChild("A", children));
  EXPECT_FALSE(probe.isChild("B=C", children));
}

}  // namespace
}  // namespace scanner

#include <gtest/gtest.h>

#include "scan_fixture.h"
#include "word/document.h"

namespace scanner {
namespace {

using testsupport::p;
using testsupport::table;

TEST(Request, OrderTemplateGivesTheWholeRequest) {
  BodyScan scan(p("Client: $$Client:Name$$") +
                    p("$$table condition=\"Line:Order=Order:Id\" orderby=\"Line:Number\"$$") +
                    table({{"Product", "Qty", "Amount"},
                           {"$$Line:Product$$", "$$Line:Qty$$", "$$Line:Amount#format=\"# ##0,00\"$$"}}) +
                    p("$$fin$$") + p("Tel. $$multival(Client:Phone,Client:Fax,\", \")$$") + p("Dear $$Client:Name$$,"),
                "Order", "0000000000000123");
  EXPECT_EQ(scan.run(), testsupport::kWorkedRequest);
  EXPECT_EQ(scan.generated, 1);
  EXPECT_TRUE(scan.box.messages().empty());
}

TEST(Request, EventComesAfterTheTemplateIsClosedWithTheFinishedRequest) {
  BodyScan scan(p("$$Name$$"));
  std::string seen;
  int openDocuments = -1;
  scan.parser.xmlGenerated.subscribe([&] {
    seen = scan.parser.getXMLDoc();
    openDocuments = scan.app->Documents().Count();
  });
  EXPECT_EQ(scan.parser.getXMLDoc(), "");
  scan.parser.parser();
  EXPECT_EQ(seen, request("<field name=\"Name\"/>"));
  EXPECT_EQ(openDocuments, 0);
}

TEST(Request, ObjectAttributesAreEscaped) {
  BodyScan scan(p("none"), "A&B \"x\" <y>", "");
  EXPECT_EQ(scan.run(), "<object name=\"A&amp;B &quot;x&quot; &lt;y>\" id=\"\"/>");
}

struct Case {
  const char* what;
  std::string body;
  std::string children;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class Requests : public ::testing::TestWithParam<Case> {};

TEST_P(Requests, HoldWhatTheKeywordsAskFor) {
  BodyScan scan(GetParam().body);
  EXPECT_EQ(scan.run(), request(GetParam().children)) << GetParam().what;
  EXPECT_EQ(scan.generated, 1);
  EXPECT_EQ(scan.box.texts(), std::vector<std::string>{});
  EXPECT_EQ(scan.app->Documents().Count(), 0);
}

const char* const kOpener = "$$table condition=\"Order:Client=Client:Id\"$$";
const char* const kTable = "<table condition=\"Order:Client=Client:Id\">";

INSTANTIATE_TEST_SUITE_P(
    Fields, Requests,
    ::testing::Values(
        Case{"no keyword", p("Plain text $ and $$ once"), ""}, Case{"marks without text", p("$$$$"), ""},
        Case{"same field twice", p("$$Name$$ and $$Name$$") + p("$$Name$$"), "<field name=\"Name\"/>"},
        Case{"invalid keyword ends the scan", p("$$Name$$ $$name$$ $$Other$$"), "<field name=\"Name\"/>"},
        Case{"text after the closing marks is no keyword", p("$$A$$b$$"), "<field name=\"A\"/>"},
        Case{"a lone mark pairs with the next", p("Cost $$ x $$Name$$"), "<field name=\" x \"/>"},
        Case{"fin outside a block", p("$$fin$$"), "<field name=\"fin\"/>"},
        Case{"formatted field outside a block asks for its name", p("$$Amount#format=\"# ##0,00\"$$ $$Amount$$"),
             "<field name=\"Amount\"/>"},
        Case{"two # without a format part name the field by the whole text", p("$$A#b#c$$"), "<field name=\"A#b#c\"/>"},
        Case{"multi-value names become fields", p("$$multival(Phone,Fax,\"; \")$$"),
             "<field name=\"Phone\"/><field name=\"Fax\"/>"},
        Case{"multi-value adds only new names", p("$$Phone$$ $$multival(Phone,Fax,Phone,\"; \")$$"),
             "<field name=\"Phone\"/><field name=\"Fax\"/>"},
        Case{"multi-value of requested names adds nothing", p("$$Fax$$ $$Phone$$ $$multival(Phone,Fax,\"; \")$$"),
             "<field name=\"Fax\"/><field name=\"Phone\"/>"},
        Case{"keyword in a table outside any block", table({{"$$Name$$"}}), "<field name=\"Name\"/>"},
        Case{"opener with invalid references is a field", p("$$table condition=\"order:client=Client:Id\"$$"),
             "<field name=\"table condition=&quot;order:client=Client:Id&quot;\"/>"},
        Case{"field names are exact", p("$$Name$$ $$NAme$$ $$Name:Nom$$"), "<field name=\"Name\"/>"},
        Case{"later segments decide", p("$$Name:Nom$$ $$NAme:Nom$$"),
             "<field name=\"Name:Nom\"/><field name=\"NAme:Nom\"/>"}));

INSTANTIATE_TEST_SUITE_P(
    Tables, Requests,
    ::testing::Values(
        Case{"opener then closer", p(kOpener) + p("$$fin$$"), std::string(kTable) + "<row/></table>"},
        Case{"opener with order by", p("$$table condition=\"A=B\" orderby=\"Line:Number\" more$$") + p("$$fin$$"),
             "<table condition=\"A=B\" orderby=\"Line:Number\"><row/></table>"},
        Case{"block ended by the end of the document", p(kOpener) + table({{"$$Qty$$", "$$Qty$$"}}),
             std::string(kTable) + "<row><cell-template name=\"Qty\" numCol=\"1\" numRow=\"1\"/>"
                                   "<cell-template name=\"Qty\" numCol=\"2\" numRow=\"1\"/></row></table>"},
        Case{"block ended by fin, then fields", p(kOpener) + table({{"$$Qty$$"}}) + p("$$fin$$ $$Qty$$"),
             std::string(kTable) + "<row><cell-template name=\"Qty\" numCol=\"1\" numRow=\"1\"/></row></table>" +
                 "<field name=\"Qty\"/>"},
        Case{"block ended by a keyword outside tables", p(kOpener) + table({{"$$Qty$$"}}) + p("$$Total$$"),
             std::string(kTable) + "<row><cell-template name=\"Qty\" numCol=\"1\" numRow=\"1\"/></row></table>" +
                 "<field name=\"Total\"/>"},
        Case{"block ended by an invalid keyword", p(kOpener) + table({{"$$Qty$$", "$$qty$$", "$$Price$$"}}),
             std::string(kTable) + "<row><cell-template name=\"Qty\" numCol=\"1\" numRow=\"1\"/></row></table>" +
                 "<field name=\"Price\"/>"},
        Case{"two tables under one opener",
             p(kOpener) + table({{"a", "b"}, {"$$A$$", "$$B$$"}}) + p("") + table({{"x", "y", "$$C$$"}}) + p("$$fin$$"),
             std::string(kTable) + "<row><cell-template name=\"A\" numCol=\"1\" numRow=\"2\"/>"
                                   "<cell-template name=\"B\" numCol=\"2\" numRow=\"2\"/>"
                                   "<cell-template name=\"C\" numCol=\"3\" numRow=\"1\"/></row></table>"},
        Case{"opener inside the table", table({{kOpener, "$$A$$"}}) + p("$$fin$$"),
             std::string(kTable) + "<row><cell-template name=\"A\" numCol=\"2\" numRow=\"1\"/></row></table>"},
        Case{"an opener in a cell of an open block is a cell", p(kOpener) + table({{"$$table condition=\"A=B\"$$"}}),
             std::string(kTable) +
                 "<row><cell-template name=\"table condition=&quot;A=B&quot;\" numCol=\"1\" numRow=\"1\"/>"
                 "</row></table>"},
        Case{"an opener outside tables starts the next block",
             p(kOpener) + table({{"$$A$$"}}) + p("$$table condition=\"C=D\"$$") + table({{"$$B$$"}}),
             std::string(kTable) + "<row><cell-template name=\"A\" numCol=\"1\" numRow=\"1\"/></row></table>" +
                 "<table condition=\"C=D\"><row><cell-template name=\"B\" numCol=\"1\" numRow=\"1\"/></row></table>"},
        Case{"multi-value cell", p(kOpener) + table({{"x"}, {"$$multival(Phone,Fax,\"; \")$$"}}),
             std::string(kTable) + "<row><cell-template name=\"Phone\" numCol=\"1\" numRow=\"2\"/>"
                                   "<cell-template name=\"Fax\" numCol=\"1\" numRow=\"2\"/></row></table>"},
        Case{"formatted cells",
             p(kOpener) + table({{"$$Amount#format=\"# ##0,00\"$$", "$$Amount#format=\"\\# 0,00\"$$",
                                  "$$Amount#format=\"0,00\"$$"}}),
             std::string(kTable) + "<row><cell-template name=\"Amount\" numCol=\"1\" numRow=\"1\" format=\"# ##0,00\"/>"
                                   "<cell-template name=\"Amount\" numCol=\"2\" numRow=\"1\" format=\"\\# 0,00\"/>"
                                   "<cell-template name=\"Amount#format=&quot;0,00&quot;\" numCol=\"3\" numRow=\"1\"/>"
                                   "</row></table>"},
        Case{"fields and tables keep document order", p("$$A$$") + p(kOpener) + p("$$fin$$") + p("$$B$$ $$A$$"),
             "<field name=\"A\"/>" + std::string(kTable) + "<row/></table><field name=\"B\"/>"}));

}  // namespace
}  // namespace scanner

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "template/xml_text.h"

TEST(XmlText, KeepsWhatStandsBeforeTheRoot) {
  pugi::xml_document doc;
  ASSERT_TRUE(templating::loadXml(doc, "<?xml version=\"1.0\"?><values/>"));
  EXPECT_EQ(doc.first_child().type(), pugi::node_declaration);
  ASSERT_TRUE(templating::loadXml(doc, "<!-- c --><values/>"));
  EXPECT_EQ(doc.first_child().type(), pugi::node_comment);
}

TEST(XmlText, TextThatDoesNotParseGivesAnEmptyDocument) {
  pugi::xml_document doc;
  EXPECT_FALSE(templating::loadXml(doc, "<html><body>502 Bad Gateway"));
  EXPECT_FALSE(doc.first_child());
}

TEST(XmlText, WritesOneLineWithEscapedAttributes) {
  pugi::xml_document doc;
  auto object = doc.append_child("object");
  object.append_attribute("name") = "A&B \"q\" <x>";
  object.append_attribute("id") = "";
  object.append_child("table").append_child("row");
  EXPECT_EQ(templating::xmlText(doc),
            "<object name=\"A&amp;B &quot;q&quot; &lt;x>\" id=\"\"><table><row/></table></object>");
}

// Every byte, alone and among others, as the writer of xmlText writes it.
TEST(XmlText, AnAttributeValueIsAppendedAsXmlTextWritesIt) {
  std::vector<std::string> values{"", "plain Order:Number", "A&B<\"c\">'d'", "\xC3\xA9t\xC3\xA9 \xFF\x80",
                                  std::string("cut\0after", 9)};
  for (int byte = 1; byte < 256; ++byte) values.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
  for (const std::string& value : values) {
    pugi::xml_document doc;
    doc.append_child("r").append_attribute("v") = value.c_str();
    std::string appended = "<r v=\"";
    templating::appendAttributeValue(appended, value);
    EXPECT_EQ(appended + "\"/>", templating::xmlText(doc)) << value;
  }
}

struct NodeTextCase {
  const char* reply;
  const char* verdict;
};

void PrintTo(const NodeTextCase& c, std::ostream* os) { *os << c.reply; }

class NodeXmlText : public testing::TestWithParam<NodeTextCase> {};

// The verdict is the XML text of the root's first child.
TEST_P(NodeXmlText, GivesTheFirstChildAsItIsWritten) {
  pugi::xml_document doc;
  ASSERT_TRUE(templating::loadXml(doc, GetParam().reply));
  EXPECT_EQ(templating::nodeXmlText(doc.first_child().first_child()), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, NodeXmlText,
    testing::Values(NodeTextCase{"<f>good</f>", "good"},
                    NodeTextCase{"<f>unknown field 'Name' in \"Order\"</f>", "unknown field 'Name' in \"Order\""},
                    NodeTextCase{"<f>a &amp; b &lt; c &gt; d</f>", "a &amp; b &lt; c &gt; d"},
                    NodeTextCase{"<f>tab\there</f>", "tab\there"}, NodeTextCase{"<f>bell&#7;</f>", "bell&#07;"},
                    NodeTextCase{"<f>\xc3\xa9t\xc3\xa9</f>", "\xc3\xa9t\xc3\xa9"},
                    NodeTextCase{"<f><![CDATA[a<b]]></f>", "<![CDATA[a<b]]>"},
                    NodeTextCase{"<f><why code=\"1\">no</why></f>", "<why code=\"1\">no</why>"}));

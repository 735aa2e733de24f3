// The value document as the merger holds it: parsed from text in place or
// copied from a DOM, it must read as the DOM of the same text reads.
#include <gmock/gmock.h>

#include "merger/value_document.h"
#include "template/xml_text.h"

namespace {

using merger::ValueDocument;

// Goes through a DOM so that both sides of a comparison are written by the same xmlText; a
// difference then comes from the document's content and not from two ways of writing it.
std::string textOf(const ValueDocument& document) {
  pugi::xml_document dom;
  document.copyTo(dom);
  return templating::xmlText(dom);
}

// The name becomes part of a test's name, so it must be unique in the table and hold only letters,
// digits and underscores, which is all googletest accepts.
struct Sample {
  const char* name;
  const char* text;
};

// googletest finds this by argument lookup and shows the name on a failure; without it the struct
// would be printed as raw bytes.
void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

// No row says whether its text parses or what it reads as: the tests ask pugixml through loadXml
// each time. A new form therefore needs only a name and a text, and refused texts belong here as
// much as accepted ones.
const Sample kSamples[] = {
    {"FieldsAndATable",
     "<values>\n  <field name=\"A\" value=\"1\"/>\n  <table><row><cell numCol=\"1\" numRow=\"2\" name=\"L:Id\" "
     "value=\"x\"/><cell numCol=\"2\" numRow=\"2\" name=\"L:N\" value=\"\"/></row><row/></table>\n</values>"},
    {"EscapedValues", "<values><field name=\"&lt;&amp;&gt;\" value=\"a&#10;b &quot;c&quot; &#233;t&#xE9;\"/></values>"},
    {"EveryKindOfNode",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE values><!-- first --><?app do this?>"
     "<values>text<![CDATA[<raw>]]><e/><!--in--></values><!-- after -->"},
    {"DeepNesting", "<a><b><c><d><e x=\"1\"/></d></c><c2/></b><b2>t</b2></a>"},
    {"Empty", ""},
    // The forms a server writes, read without a DOM, and their edges.
    {"NumericEscapes", "<v a=\"&#65;&#x42;&#xe9;&#x20AC;&#x1F600;\">&#48;&#x3c;&amp;&lt;&gt;&quot;&apos;</v>"},
    {"BlanksInValuesAndText",
     "<v a=\"x\ty\nz\" b='it\"s' c=\"\" d = \"sp\" >\n  <w/>\t\n  lead and trail  <w />\n</v>"},
    {"CommentsAround", "<!-- a --><v><!----><!--in-->t<!--x--></v><!-- b -->\n"},
    {"EndTagWithBlanks", "<values><row></row ></values  >"},
    {"RepeatedAttribute", "<v a=\"1\" a=\"2\"/>"},
    // Forms left to pugixml, read or refused as it reads them.
    {"CarriageReturns", "<v a=\"x\r\ny\">l1\r\nl2\rl3</v>"},
    {"UnknownEntity", "<v a=\"&nbsp;&#;&#x;&#xZ;\">&copy; &amp</v>"},
    {"OutOfRangeNumbers", "<v a=\"&#0;\">&#x110000;&#xD800;&#99999999;&#X41;</v>"},
    {"LessThanInValue", "<v a=\"a<b\"/>"},
    {"AttributesWithoutBlank", "<v a=\"1\"b=\"2\"/>"},
    {"TextBesideTheRoot", "lead<v/>trail"},
    {"TwoRoots", "<a/><b/>"},
    {"NonAsciiName", "<caf\xC3\xA9 \xC3\xA9t\xC3\xA9=\"1\"/>"},
    {"MismatchedEnd", "<a><b></a></b>"},
    {"Unclosed", "<a><b/>"},
    {"UnclosedComment", "<a><!-- x </a>"},
    {"OnlyAComment", "<!-- x -->"},
    {"NameThenGarbage", "<a\"x\"/>"},
};

class ValueDocumentTest : public testing::TestWithParam<Sample> {};

TEST_P(ValueDocumentTest, ParsedInPlaceReadsAsTheDomOfTheText) {
  pugi::xml_document dom;
  const bool parses = templating::loadXml(dom, GetParam().text);
  ValueDocument document;
  // The results must agree in both directions: a text that loadXml refuses must be refused here
  // too, not read leniently.
  EXPECT_EQ(document.load(GetParam().text), parses);
  // Compared for refused samples as well, so after a failed load the document must read as
  // whatever loadXml leaves in the DOM.
  EXPECT_EQ(textOf(document), templating::xmlText(dom));
}

TEST_P(ValueDocumentTest, CopiedFromADomReadsAsIt) {
  pugi::xml_document dom;
  // The result is ignored because a refused sample still leaves a DOM to copy, if only an empty
  // one.
  templating::loadXml(dom, GetParam().text);
  ValueDocument document;
  document.load(dom);
  // Destroys the DOM's nodes and strings before the document is read, so a document that had kept
  // pointers into them instead of copies would show here.
  dom.reset();
  // The first DOM is gone by now, so the expected text comes from a second parse.
  pugi::xml_document again;
  templating::loadXml(again, GetParam().text);
  EXPECT_EQ(textOf(document), templating::xmlText(again));
}

INSTANTIATE_TEST_SUITE_P(Samples, ValueDocumentTest, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample>& sample) { return std::string(sample.param.name); });

TEST(ValueDocument, NodesAndAttributesReadInDocumentOrder) {
  ValueDocument document;
  ASSERT_TRUE(document.load("<!--c--><values><field name=\"A\" value=\"1 &amp; 2\"/>text<table/></values>"));
  ValueDocument::Node comment = document.firstChild();
  EXPECT_EQ(comment.kind(), ValueDocument::Kind::comment);
  EXPECT_STREQ(comment.value(), "c");
  // Nodes beside the root element count as its siblings, so the root is the second node at the top
  // and not the first child.
  ValueDocument::Node root = comment.nextSibling();
  EXPECT_TRUE(root.isElement("values"));
  EXPECT_FALSE(root.nextSibling());
  ValueDocument::Node field = root.firstChild();
  EXPECT_TRUE(field.isElement("field"));
  // An absent node or attribute is a handle that tests false, which is also what ends the
  // attribute loop below.
  EXPECT_FALSE(field.firstChild());
  std::vector<std::string> attributes;
  for (ValueDocument::Attribute a = field.firstAttribute(); a; a = a.next()) {
    attributes.push_back(std::string(a.name()) + "=" + a.value());
  }
  // The entity is already decoded when read: "1 &amp; 2" in the text gives "1 & 2".
  EXPECT_THAT(attributes, testing::ElementsAre("name=A", "value=1 & 2"));
  ValueDocument::Node text = field.nextSibling();
  EXPECT_EQ(text.kind(), ValueDocument::Kind::pcdata);
  EXPECT_STREQ(text.value(), "text");
  // A node without a name gives an empty string and not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(text.name(), "");
  EXPECT_TRUE(text.nextSibling().isElement("table"));
  EXPECT_FALSE(text.nextSibling().firstAttribute());
  EXPECT_FALSE(text.nextSibling().nextSibling());
}

TEST(ValueDocument, TextThatDoesNotParseLeavesItEmpty) {
  ValueDocument document;
  // Loads something first, so that the refused text has content to clear; a failed load must not
  // leave the earlier document readable.
  ASSERT_TRUE(document.load("<values/>"));
  EXPECT_FALSE(document.load("<values><field></values>"));
  EXPECT_FALSE(document.firstChild());
  EXPECT_EQ(textOf(document), "");
}

TEST(ValueDocument, AMovedDocumentLeavesItsSourceEmpty) {
  ValueDocument source;
  ASSERT_TRUE(source.load("<values><field name=\"A\" value=\"1\"/></values>"));
  ValueDocument taken = std::move(source);
  // Reading a moved-from document is deliberate here: being empty afterwards is part of what the
  // type promises.
  EXPECT_FALSE(source.firstChild());
  EXPECT_EQ(textOf(taken), "<values><field name=\"A\" value=\"1\"/></values>");
}

}  // namespace

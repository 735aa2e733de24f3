// The main text as the engine shows it, and text puts.
#include <gmock/gmock.h>

#include "word_engine_fixture.h"

using testing::HasSubstr;
using testing::Not;
using wordtest::run;

namespace {

class TextTest : public wordtest::EngineTest {};

TEST_F(TextTest, ContentShowsTheMainTextAsWordDoes) {
  const std::string body =
      "<w:p>" + run("a") + "<w:r><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>" +
      // hyperlink, inserted revision, smart tag and content control are text; deleted text is not
      "<w:p><w:hyperlink r:id=\"x\">" + run("link") + "</w:hyperlink><w:ins w:id=\"1\">" + run("+") +
      "</w:ins><w:del w:id=\"2\"><w:r><w:delText>gone</w:delText></w:r></w:del><w:smartTag>" + run("tag") +
      "</w:smartTag><w:sdt><w:sdtPr/><w:sdtContent>" + run("cc") + "</w:sdtContent></w:sdt></w:p>" +
      // a field shows its result, not its instruction
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
      run("7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" + testsupport::table({{"x", "y"}, {"z", ""}}) +
      "<w:p/>";
  open(body);
  // Tab shows as \t, the line break as \v and the end of a paragraph as \r. A cell ends with \r\a
  // and each row adds one more \r\a, so the second row, "z" beside an empty cell, reads z\r\a,
  // then \r\a for the empty cell and \r\a for the row. The last \r is the empty paragraph after
  // the table.
  EXPECT_EQ(document->Content(), "a\tb\vc\rlink+tagcc\r7\rx\r\ay\r\a\r\az\r\a\r\a\r\a\r");
}

TEST_F(TextTest, TextBoxesAndHeadersAreNotMainTextButSearchesReachThem) {
  open("<w:p>" + run("body") + "<w:r><w:drawing><wp:inline xmlns:wp=\"urn:wp\"><w:txbxContent><w:p>" + run("$$box$$") +
           "</w:p></w:txbxContent></wp:inline></w:drawing></w:r></w:p>",
       {{"word/header1.xml", "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>" +
                                 run("$$head$$") + "</w:p></w:hdr>"}});
  // The drawing takes up one character, \x01, in the main text, and the words in its box do not
  // show here.
  EXPECT_EQ(document->Content(), "body\x01\r");
  // The search goes on past the main text, which holds no "$$", into the text box, and the
  // selection then reports story 1.
  ASSERT_TRUE(find("$$*$$"));
  EXPECT_EQ(selection().Text(), "$$box$$");
  EXPECT_EQ(selection().Story(), 1);
  // A header no section refers to is not a story of the document.
  EXPECT_FALSE(find("$$*$$"));
}

TEST_F(TextTest, KeywordSplitOverRunsIsFoundAndReplacedWithTheFirstRunsFormatting) {
  open("<w:p>" + run("Dear ") + run("$$", "<w:b/>") + "<w:proofErr w:type=\"spellStart\"/>" + run("Cl", "<w:i/>") +
       "<w:bookmarkStart w:id=\"0\" w:name=\"mark\"/>" + run("ient", "<w:i/>") + "<w:bookmarkEnd w:id=\"0\"/>" +
       run("$$", "<w:b/>") + run(", hello") + "</w:p>");
  // The parentheses only group, so this looks for the literal text "$$Client$$", which here is
  // spread over four runs with a proofing mark and a bookmark start between them.
  ASSERT_TRUE(find("($$)Client($$)"));
  EXPECT_EQ(selection().Text(), "$$Client$$");
  selection().Text("Ann");
  EXPECT_EQ(selection().Text(), "Ann");
  EXPECT_EQ(document->Content(), "Dear Ann, hello\r");

  const std::string xml = savedXml();
  // The first run of the match held the opening "$$" in bold, so the whole new text is one bold
  // run.
  EXPECT_THAT(xml, HasSubstr("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Ann</w:t></w:r>"));
  // Both ends of the bookmark lay inside or at the edge of the replaced text and must survive it,
  // while the proofing mark is dropped. No italics remain because both italic runs were wholly
  // inside the match.
  EXPECT_THAT(xml, HasSubstr("w:name=\"mark\""));
  EXPECT_THAT(xml, HasSubstr("<w:bookmarkEnd w:id=\"0\"/>"));
  EXPECT_THAT(xml, Not(HasSubstr("proofErr")));
  EXPECT_THAT(xml, Not(HasSubstr("<w:i/>")));
}

TEST_F(TextTest, PutInsideOneRunSplitsIt) {
  open("<w:p>" + run("ab$$X$$cd", "<w:u w:val=\"single\"/>") + "</w:p>");
  ASSERT_TRUE(find("($$)X($$)"));
  selection().Text("value");
  EXPECT_EQ(document->Content(), "abvaluecd\r");
  // One run becomes three: "ab", "value" and "cd". The middle one must carry a copy of the
  // underline, since it no longer shares the run it was cut from.
  const std::string xml = savedXml();
  EXPECT_THAT(xml, HasSubstr(">ab</w:t>"));
  EXPECT_THAT(xml, HasSubstr("<w:rPr><w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">value</w:t>"));
  EXPECT_THAT(xml, HasSubstr(">cd</w:t>"));
}

TEST_F(TextTest, LineBreaksOfAPutStartParagraphsWithTheSameFormatting) {
  open("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + run("[$$V$$]", "<w:b/>") + "</w:p>" + "<w:p>" + run("after") +
       "</w:p>");
  ASSERT_TRUE(find("($$)V($$)"));
  // "\r\n" counts as one break, and a lone "\r" or "\n" as one each, so three breaks make four
  // paragraphs. "\v" and "\t" stay inside the fourth as a line break and a tab.
  selection().Text("one\r\ntwo\rthree\nfour\vfive\tsix");
  EXPECT_EQ(document->Content(), "[one\rtwo\rthree\rfour\vfive\tsix]\rafter\r");
  // The selection covers exactly what was put, across the new paragraphs but without the
  // surrounding brackets.
  EXPECT_EQ(selection().Text(), "one\rtwo\rthree\rfour\vfive\tsix");

  const std::string xml = savedXml();
  std::size_t centred = 0;
  // Counts the centred paragraphs: each of the four pieces of the split needs its own copy of the
  // alignment, and "after" has none.
  for (std::size_t at = xml.find("w:val=\"center\""); at != std::string::npos;
       at = xml.find("w:val=\"center\"", at + 1)) {
    ++centred;
  }
  EXPECT_EQ(centred, 4u);
  EXPECT_THAT(xml, HasSubstr("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">four</w:t><w:br/>"));
}

TEST_F(TextTest, SectionBreakStaysOnTheLastParagraphOfASplit) {
  open("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:pPr>" + run("$$V$$") + "</w:p>" + "<w:p/>");
  ASSERT_TRUE(find("($$)V($$)"));
  selection().Text("a\r\nb");
  const std::string xml = savedXml();
  // Equal first and last positions show that the split did not copy the section break. A second
  // copy would start another section after "a".
  EXPECT_EQ(xml.find("<w:sectPr><w:pgSz w:w=\"1\"/>"), xml.rfind("<w:sectPr><w:pgSz w:w=\"1\"/>"));
  EXPECT_LT(xml.find(">a<"), xml.find("<w:sectPr><w:pgSz w:w=\"1\"/>"));
  // The break has to come after the end of the paragraph that holds "a", which places it in the
  // paragraph of "b".
  EXPECT_GT(xml.find("<w:sectPr><w:pgSz w:w=\"1\"/>"), xml.find("</w:p>", xml.find(">a<")));
}

TEST_F(TextTest, EmptyPutDeletesAndLeavesAnInsertionPoint) {
  open("<w:p>" + run("x $$gone$$ y") + "</w:p>");
  ASSERT_TRUE(find("($$)gone($$)"));
  selection().Text("");
  // Both spaces around the keyword stay, so two stand side by side.
  EXPECT_EQ(document->Content(), "x  y\r");
  EXPECT_EQ(selection().Text(), "");
  // The empty selection still marks the place between the two spaces, so a second put lands there
  // and not at the start of the text.
  selection().Text("in");
  EXPECT_EQ(document->Content(), "x in y\r");
}

TEST_F(TextTest, PutIntoAnEmptyParagraphTakesTheMarkFormatting) {
  open("<w:p><w:pPr><w:rPr><w:i/></w:rPr></w:pPr></w:p>");
  // There is no run to take formatting from, so the new run copies the properties of the paragraph
  // mark, here italics.
  selection().Text("new");
  EXPECT_EQ(document->Content(), "new\r");
  EXPECT_THAT(savedXml(), HasSubstr("<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">new</w:t></w:r>"));
}

TEST_F(TextTest, PutOnTheWholeStoryReplacesParagraphsAndTablesAlike) {
  open("<w:p>" + run("one") + "</w:p>" + testsupport::table({{"t"}}) + "<w:p>" + run("two") + "</w:p>");
  document->Select();
  selection().Text("all\r\nnew");
  // The value holds one break, yet two paragraphs end in \r: the last paragraph mark of the story
  // outlives the replacement.
  EXPECT_EQ(document->Content(), "all\rnew\r");
  EXPECT_EQ(selection().Information(word::wdWithInTable), 0);
  // "w:tbl" is also the start of names such as w:tblPr, so no remnant of the table's markup may be
  // left either.
  EXPECT_THAT(savedXml(), Not(HasSubstr("w:tbl")));
}

TEST_F(TextTest, FieldResultsAreTextAndInstructionsAreKept) {
  open(
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD $$x$$ </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
      run("$$Name$$") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
  // The instruction holds "$$x$$" and comes first in the markup. Finding "$$Name$$" shows that the
  // search passes over instructions.
  ASSERT_TRUE(find("($$)*($$)"));
  EXPECT_EQ(selection().Text(), "$$Name$$");
  selection().Text("Bob");
  EXPECT_EQ(document->Content(), "Bob\r");
  const std::string xml = savedXml();
  EXPECT_THAT(xml, HasSubstr("MERGEFIELD $$x$$"));
  EXPECT_THAT(xml, HasSubstr("w:fldCharType=\"end\""));
}

}  // namespace

namespace {

struct PutCase {
  const char* name;
  std::string body;
  std::string pattern;
  std::string value;
  std::string content;  // after the put, and again once saved and reopened
};

// GoogleTest finds this overload through the namespace of the type, and then names the case in its
// messages instead of dumping the bytes of the struct.
void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

class PutCases : public wordtest::EngineTest, public testing::WithParamInterface<PutCase> {};

TEST_P(PutCases, GiveTheExpectedTextAndAWellFormedDocument) {
  const PutCase& c = GetParam();
  open(c.body);
  document->Select();
  ASSERT_TRUE(find(c.pattern));
  selection().Text(c.value);
  EXPECT_EQ(document->Content(), c.content);
  // A second application reads the saved file, so the text compared below comes from the written
  // markup and not from the document still in memory. Badly nested elements would show up here.
  const auto saved = dir / "saved.docx";
  document->SaveAs(saved.string());
  word::Application other;
  EXPECT_EQ(other.Documents().Open(saved.string())->Content(), c.content);
}

// Opens a hyperlink and leaves it open; the bodies that use it add the closing tag themselves.
const std::string kLink = "<w:hyperlink r:id=\"rId9\">";

// Most cases put text where a match or a break crosses the edge of an enclosing element. In the
// field case "AB" begins before the field and ends in its result, so "v" replaces both parts and
// "c" stays. In the cell case two breaks in a row leave an empty paragraph, hence "1\r\r2". In the
// last case \x01 and \x07 vanish, while \x0b and \x0c come back as \v and \f. Its literal is cut
// into pieces because b, c and d are hex digits and would otherwise extend the escapes before
// them.
INSTANTIATE_TEST_SUITE_P(
    Markup, PutCases,
    testing::Values(
        PutCase{"AcrossAHyperlinkBoundary",
                "<w:p>" + run("a $$Doc:") + kLink + run("Link$$ b") + "</w:hyperlink></w:p>", "($$)Doc:Link($$)", "x",
                "a x b\r"},
        PutCase{"ParagraphBreakInsideAHyperlink",
                "<w:p>" + kLink + run("[$$K$$]") + "</w:hyperlink>" + run("!") + "</w:p>", "($$)K($$)", "1\r\n2",
                "[1\r2]!\r"},
        PutCase{"AcrossAFieldResultBoundary",
                "<w:p>" + run("$$A") +
                    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>X</w:instrText></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                    run("B$$c") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
                "($$)AB($$)", "v", "vc\r"},
        PutCase{"ParagraphBreakInACell", testsupport::table({{"[$$K$$]", "b"}}), "($$)K($$)", "1\r\n\r\n2",
                "[1\r\r2]\r\ab\r\a\r\a"},
        PutCase{"OnlyAParagraphBreak", "<w:p>" + run("a$$K$$b") + "</w:p>", "($$)K($$)", "\r\n", "a\rb\r"},
        PutCase{"AtTheEndBeforeABookmarkEnd", "<w:p>" + run("text $$K$$") + "<w:bookmarkEnd w:id=\"1\"/></w:p>",
                "($$)K($$)", "end", "text end\r"},
        PutCase{"InAContentControl",
                "<w:p><w:sdt><w:sdtPr/><w:sdtContent>" + run("$$K$$") + "</w:sdtContent></w:sdt>" + run(".") + "</w:p>",
                "($$)K($$)", "", ".\r"},
        PutCase{"InsertedRevisionAndSmartTag",
                "<w:p><w:ins w:id=\"1\">" + run("$$") + "</w:ins><w:smartTag>" + run("K$$") + "</w:smartTag></w:p>",
                "($$)K($$)", "new", "new\r"},
        PutCase{"ControlCharactersHaveNoXmlForm", "<w:p>" + run("$$K$$") + "</w:p>", "($$)K($$)",
                std::string("a\x01\x07"
                            "b\x0b"
                            "c\x0c"
                            "d"),
                "ab\vc\fd\r"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

// The verification request the analyser builds from a template's keywords,
// read its own narrower way: every "$$...$$" text, unchecked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analyser_page.h"
#include "story_docx.h"

namespace {

using analysertest::Page;
using analysertest::paragraphs;
using analysertest::writeTemplate;
using testing::ElementsAre;
using testing::StartsWith;

// The test wraps request in an open and a closed root element, so a template without keywords
// cannot be a row here: its root is written self-closed, which AnalyserScanEmpty covers. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ScanCase {
  const char* name;
  std::string body;     // WordprocessingML of the template's main text
  std::string request;  // between <dataBase radical="ORD"> and </dataBase>
};
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// The value is pasted in unescaped, so a row whose keyword holds markup characters has to pass
// them already escaped.
std::string field(const std::string& value) { return "<field value=\"" + value + "\"/>"; }
std::string cell(const std::string& value) { return "<cell value=\"" + value + "\"/>"; }
// A table without cells is expected self-closed, as the root is when it has no children; any cell
// brings the separate closing tag.
std::string table(const std::string& condition, const std::string& cells) {
  const std::string open = "<table condition=\"" + condition + "\"";
  return cells.empty() ? open + "/>" : open + ">" + cells + "</table>";
}

// A keyword whose characters lie in runs of different formatting.
std::string splitOverRuns() {
  // The run borders cut the first name and the second opening mark: "$$Ord", "er:Num", "ber$$ and
  // $" and "$Client:Name$$" join to "$$Order:Number$$ and $$Client:Name$$". A scan of single runs
  // would find neither keyword.
  return "<w:p><w:r><w:t>$$Ord</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>er:Num</w:t></w:r>"
         "<w:r><w:rPr><w:i/></w:rPr><w:t>ber$$ and $</w:t></w:r><w:r><w:t>$Client:Name$$</w:t></w:r></w:p>";
}

class AnalyserScan : public testing::TestWithParam<ScanCase> {};

TEST_P(AnalyserScan, BuildsTheRequestFromEveryKeyword) {
  testsupport::TempDir dir;
  Page page(templating::defaultHost);
  page.choose("ORD", writeTemplate(dir, GetParam().body));
  EXPECT_EQ(page.control.requestText(), "<dataBase radical=\"ORD\">" + GetParam().request + "</dataBase>");
  // The streamed texts()[0] is evaluated only when the expectation fails, that is when there is at
  // least one box to index.
  EXPECT_TRUE(page.box.texts().empty()) << page.box.texts()[0];
}

// Fields are remembered for the whole scan, cells until end or fin. When a second table opens
// before any end, L:Qty still counts as sent and only L:Price follows. A multival keyword gives
// the comma-separated pieces before its first quote, less the last: "a,b" yields a, while
// "Client:Phone,Client:Fax," ends in an empty piece and yields both names. These join the field
// set even inside a table, so a Client:Fax sent earlier is not repeated. Nothing between two marks
// is no match, so "$$$$ and $$a$$" gives " and ".
INSTANTIATE_TEST_SUITE_P(
    Templates, AnalyserScan,
    testing::Values(
        ScanCase{"PlainKeywordsInDocumentOrder", paragraphs({"Dear $$Client:Name$$,", "order $$Order:Number$$"}),
                 field("Client:Name") + field("Order:Number")},
        ScanCase{"RepeatedFieldIsSentOnce", paragraphs({"$$A:b$$ $$C:d$$ $$A:b$$"}), field("A:b") + field("C:d")},
        ScanCase{"AFormattedFieldOutsideATableIsSentByItsName",
                 paragraphs({"$$Order:Total#format=\"# ##0,00\"$$ $$Order:Total$$ $$A#b#c$$"}),
                 field("Order:Total") + field("A#b#c")},
        ScanCase{"KeywordsAreNotCheckedForForm", paragraphs({"$$lower case$$ $$#x$$"}),
                 field("lower case") + field("#x")},
        ScanCase{"MultiValueNamesBecomeFieldsDroppingTheLastPiece",
                 paragraphs({"$$multival(Client:Phone,Client:Fax,\", \")$$ $$multival(a,b\"x\")$$"}),
                 field("Client:Phone") + field("Client:Fax") + field("a")},
        ScanCase{"MultiValueInsideATableStaysTopLevelAndSharesTheFieldSet",
                 paragraphs({"$$Client:Fax$$", "$$table condition=\"Line:Order=Order:Id\"$$"}) +
                     testsupport::table({{"$$Line:Qty$$", "$$multival(Client:Phone,Client:Fax,\"/\")$$"}}) +
                     paragraphs({"$$end$$"}),
                 field("Client:Fax") + table("Line:Order=Order:Id", cell("Line:Qty")) + field("Client:Phone")},
        ScanCase{"CellsAreSentOncePerTableUntilEnd",
                 paragraphs({"$$table condition=\"L:O=O:Id\"$$ $$L:Qty$$ $$L:Qty$$ $$end$$",
                             "$$table condition=\"L:O=O:Id\"$$ $$L:Qty$$ $$end$$"}),
                 table("L:O=O:Id", cell("L:Qty")) + table("L:O=O:Id", cell("L:Qty"))},
        ScanCase{"SecondTableBeforeEndKeepsTheCellsAlreadySent",
                 paragraphs({"$$table condition=\"A:x=B:y\"$$ $$L:Qty$$ $$L:Amount$$",
                             "$$table condition=\"C:x=B:y\"$$ $$L:Qty$$ $$L:Price$$ $$end$$"}),
                 table("A:x=B:y", cell("L:Qty") + cell("L:Amount")) + table("C:x=B:y", cell("L:Price"))},
        ScanCase{"EndOutsideATableIsAField", paragraphs({"$$end$$ $$fin$$"}), field("end") + field("fin")},
        ScanCase{"FinClosesATableAsEndDoes",
                 paragraphs({"$$table condition=\"L:O=O:Id\"$$ $$L:Qty$$ $$fin$$ $$O:Total$$ $$fin$$",
                             "$$table condition=\"L:O=O:Id\"$$ $$L:Qty$$ $$end$$ $$end$$"}),
                 table("L:O=O:Id", cell("L:Qty")) + field("O:Total") + field("fin") + table("L:O=O:Id", cell("L:Qty")) +
                     field("end")},
        ScanCase{"FieldsAndCellsAreDistinctSets",
                 paragraphs({"$$O:Number$$ $$table condition=\"L:O=O:Id\"$$ $$O:Number$$ $$end$$ $$O:Number$$"}),
                 field("O:Number") + table("L:O=O:Id", cell("O:Number"))},
        ScanCase{"AnyTextBeginningWithTableOpensOne", paragraphs({"$$tableau \"X:y\" $$ $$Q:r$$"}),
                 table("X:y", cell("Q:r"))},
        ScanCase{"ConditionIsTheTextBetweenTheFirstTwoQuotes",
                 paragraphs({"$$table condition=\"Line:Order=Order:Id\" orderby=\"Line:Number\"$$"}),
                 table("Line:Order=Order:Id", "")},
        ScanCase{"KeywordSplitOverRuns", splitOverRuns(), field("Order:Number") + field("Client:Name")},
        ScanCase{"FourMarksHoldNoKeyword", paragraphs({"$$$$", "$$a$$b$$"}), field("a")},
        ScanCase{"AMatchRunsToTheNearestFollowingMarks", paragraphs({"$$$$ and $$a$$"}), field(" and ")},
        ScanCase{"MarkupCharactersAreEscaped", paragraphs({"$$A&B<\"c\">$$"}), field("A&amp;B&lt;&quot;c&quot;>")}),
    [](const auto& test) { return std::string(test.param.name); });

// The main text leaves its table open, with no end. Line:Qty is a cell there and a field in the
// header, which shows both that the open table does not reach into the next story and that an
// earlier cell does not suppress a field of the same name.
TEST(AnalyserScanStories, KeywordsOfEveryStoryAreSentAndATableEndsWithItsStory) {
  testsupport::TempDir dir;
  testsupport::Stories stories;
  stories.main = paragraphs({"$$Order:Total$$", "$$table condition=\"Line:Order=Order:Id\"$$ $$Line:Qty$$"});
  stories.footnote = paragraphs({"$$Order:Note$$"});
  stories.textBox = paragraphs({"$$Client:Name$$"});
  stories.header = paragraphs({"$$Order:Number$$ $$Line:Qty$$"});
  testsupport::writeStoriesDocx(dir / "template.docx", stories);
  Page page(templating::defaultHost);
  page.choose("ORD", (dir / "template.docx").string());
  EXPECT_EQ(page.control.requestText(),
            "<dataBase radical=\"ORD\">" + field("Order:Total") + table("Line:Order=Order:Id", cell("Line:Qty")) +
                field("Order:Note") + field("Client:Name") + field("Order:Number") + field("Line:Qty") + "</dataBase>");
}

TEST(AnalyserScanEmpty, TemplateWithoutKeywordsGivesAnEmptyRoot) {
  testsupport::TempDir dir;
  Page page(templating::defaultHost);
  page.choose("CLI", writeTemplate(dir, paragraphs({"no keywords here", "$ $ $"})));
  EXPECT_EQ(page.control.requestText(), "<dataBase radical=\"CLI\"/>");
}

// The text "null" is what tableRadical holds after a display until a table is picked. It is
// written into the attribute like a code; the refusal to send it belongs to the verification click
// and not to the building of the request.
TEST(AnalyserScanEmpty, WithoutATableTheRadicalIsNull) {
  testsupport::TempDir dir;
  Page page(templating::defaultHost);
  page.choose("null", writeTemplate(dir, paragraphs({"$$A:b$$"})));
  EXPECT_EQ(page.control.requestText(), "<dataBase radical=\"null\"><field value=\"A:b\"/></dataBase>");
}

// The text is placed between two plain keywords, so the failure comes after A:b has been taken and
// before C:d is reached.
struct FailingScan {
  const char* name;
  std::string text;
};
void PrintTo(const FailingScan& c, std::ostream* out) { *out << c.name; }

class AnalyserScanFailure : public testing::TestWithParam<FailingScan> {};

// One bad keyword costs the whole request: the empty text shows that the field already gathered is
// not handed out as a partial result.
TEST_P(AnalyserScanFailure, ReportsAnIndexErrorAndGivesEmptyText) {
  testsupport::TempDir dir;
  Page page(templating::defaultHost);
  page.choose("ORD", writeTemplate(dir, paragraphs({"$$A:b$$ " + GetParam().text + " $$C:d$$"})));
  EXPECT_EQ(page.control.requestText(), "");
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in queryConstructor : 9 : Subscript out of range"));
}

// "tableRow" opens a table by its first five letters, but its condition is the text between the
// first two quotes and there are none. "multival(" is exactly nine characters long, so nothing is
// left to split into names, and "multival" is shorter still.
INSTANTIATE_TEST_SUITE_P(Keywords, AnalyserScanFailure,
                         testing::Values(FailingScan{"TableBodyWithoutQuote", "$$tableRow$$"},
                                         FailingScan{"MultivalAlone", "$$multival$$"},
                                         FailingScan{"MultivalWithNothingAfterTheNinthCharacter", "$$multival($$"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The file is opened as part of building the request, so the bad package is found with no click
// made. The box still names Command2_Click, with its own number instead of the 9 of a bad keyword.
TEST(AnalyserScanOpen, AFileThatIsNotAWordDocumentIsTheClicksFailure) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "notes.docx", "plain text, not a package");
  Page page(templating::defaultHost);
  page.choose("ORD", (dir / "notes.docx").string());
  EXPECT_EQ(page.control.requestText(), "");
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in Command2_Click : 5792 : "));
}

}  // namespace

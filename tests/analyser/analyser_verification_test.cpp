// The verification click: the request posted, the server's verdicts read
// into the lists, the upload button revealed, against the reference server
// and against raw peers with canned replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analyser_page.h"
#include "demo_server.h"
#include "raw_peer.h"

namespace {

using analyser::Element;
using analysertest::Page;
using analysertest::paragraphs;
using analysertest::writeTemplate;
using platform::MousePointer;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testsupport::Behaviour;
using testsupport::RawPeer;

// The brackets keep neighbouring keys apart, and the dictionary's order becomes part of each
// comparison: keys A:b and C give "[A:b][C]". An empty dictionary gives an empty string.
std::string keysOf(const platform::Dictionary& dictionary) {
  std::string keys;
  for (const std::string& key : dictionary.Keys()) keys += "[" + key + "]";
  return keys;
}

// One server is started for the whole suite and shared by its tests, which works because they ask
// it only for the table list and for verifications and never upload. The temporary directory is an
// ordinary member and so new for each test, as GoogleTest builds a fresh fixture object every
// time.
class AnalyserVerification : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new testsupport::DemoServer; }
  static void TearDownTestSuite() { delete server_; }
  static std::string host() { return server_->host(); }

  testsupport::TempDir dir_;

 private:
  // The pointer is null until SetUpTestSuite has run and dangles after TearDownTestSuite, so
  // host() may be called only from within a test of this suite.
  static inline testsupport::DemoServer* server_ = nullptr;
};

TEST_F(AnalyserVerification, AllGoodListsTheNoErrorsLineAndRevealsTheUpload) {
  Page page(host());
  page.control.UserControl_Show();
  page.chooseTable("Orders");
  const std::string path = writeTemplate(dir_, paragraphs({"Order $$Order:Number$$ for $$Client:Name$$"}));
  page.openFile(path);
  page.control.Command2_Click();

  EXPECT_TRUE(page.box.texts().empty()) << page.box.texts()[0];
  EXPECT_THAT(page.lines(), ElementsAre("No errors detected in your document " + path));
  EXPECT_TRUE(page.control.allGood());
  EXPECT_TRUE(page.surface.visible(Element::Command3));
  EXPECT_EQ(keysOf(page.control.goodKeywords()), "[Order:Number][Client:Name]");
  EXPECT_EQ(page.container.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));

  // The no-errors line has no explanation. Text2 is filled beforehand so that a click which leaves
  // it alone can be told from one which empties it.
  page.surface.setText(Element::Text2, "left as it was");
  EXPECT_EQ(page.explanation(0), "left as it was");
}

TEST_F(AnalyserVerification, RejectedFieldsCellsAndConditionsAreListedWithTheirExplanations) {
  Page page(host());
  page.choose(
      "ORD", writeTemplate(dir_, paragraphs({
                                     "$$Order:Number$$ $$Order:Nope$$",
                                     "$$table condition=\"Line:Order=Order:Id\"$$ $$Line:Qty$$ $$Line:Colour$$ $$end$$",
                                     "$$table condition=\"Foo:Bar=Order:Id\"$$ $$Foo:x$$ $$end$$",
                                 })));
  page.control.Command2_Click();

  EXPECT_TRUE(page.box.texts().empty()) << page.box.texts()[0];
  // A rejected condition is listed as the whole table keyword rebuilt around it, while fields and
  // cells are listed by name. Foo:x appears neither here nor among the accepted keywords: a cell
  // that comes back without a verdict is left out of both.
  EXPECT_THAT(page.lines(), ElementsAre("Order:Nope", "Line:Colour", "$$table condition=\"Foo:Bar=Order:Id\"$$"));
  EXPECT_FALSE(page.control.allGood());
  EXPECT_FALSE(page.surface.visible(Element::Command3));
  EXPECT_EQ(keysOf(page.control.goodKeywords()), "[Order:Number][Line:Qty]");
  // Explanations belong to lines by position, so index 0 must give the reason for Order:Nope and
  // not that of another rejected keyword.
  EXPECT_THAT(page.explanation(0), HasSubstr("Nope"));
  EXPECT_THAT(page.explanation(1), HasSubstr("Colour"));
  EXPECT_THAT(page.explanation(2), HasSubstr("Foo"));
}

// A layout the generator fills: a name above the table and in its rows, the
// table closed by "fin", keywords after it.
TEST_F(AnalyserVerification, TemplateClosingItsTableWithFinAndNamingAFieldAlsoInARowPasses) {
  Page page(host());
  const std::string path = writeTemplate(
      dir_, paragraphs({"Order $$Order:Number$$ for $$Client:Name$$", "$$table condition=\"Line:Order=Order:Id\"$$"}) +
                testsupport::table({{"$$Line:Product$$", "$$Order:Number$$", "$$Line:Qty$$"}}) +
                paragraphs({"$$fin$$", "Total $$Order:Total$$ for $$Client:Name$$ on $$Order:Date$$"}));
  page.choose("ORD", path);
  page.control.Command2_Click();

  EXPECT_TRUE(page.box.texts().empty()) << page.box.texts()[0];
  EXPECT_THAT(page.lines(), ElementsAre("No errors detected in your document " + path));
  EXPECT_TRUE(page.surface.visible(Element::Command3));
  // Client:Name comes twice as a field, and Order:Number once as a field and once as a cell, yet
  // each is listed once. Order:Total and Order:Date are fields because fin has closed the table;
  // otherwise they would be sent as cells of the Line table.
  EXPECT_EQ(keysOf(page.control.goodKeywords()),
            "[Order:Number][Client:Name][Line:Product][Line:Qty][Order:Total][Order:Date]");
}

TEST_F(AnalyserVerification, NoTableChosenOpensAndClosesTheTemplateAndSendsNothing) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase/>"));
  Page page(peer.url("/b"));
  // The display also sets the radical to "null", the value the click takes as no table chosen. Cut
  // after three characters, this reply makes an item "taBase/>" with the code "<da".
  page.control.UserControl_Show();  // the list: "<dataBase/>" as one odd entry
  page.openFile(writeTemplate(dir_, paragraphs({"$$A:b$$"})));
  page.box.clear();
  page.control.Command2_Click();
  EXPECT_THAT(page.box.texts(),
              ElementsAre("You must choose a table name in order to launch an analysis of your document"));
  EXPECT_EQ(peer.requests().size(), 1u);  // the table list only
  EXPECT_FALSE(page.surface.visible(Element::Command3));
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
}

TEST_F(AnalyserVerification, CancelledDialogNameFailsToOpen) {
  Page page(host());
  page.control.tableRadical("ORD");
  page.dialog.answerNext(std::nullopt);
  page.control.Command1_Click();
  // The cancel has already shown its own box, which is dropped so that only the click's report is
  // counted. FileName now holds "*.doc", and the failure to open it has another number than the
  // 5792 of a file that exists but is no Word document.
  page.box.clear();
  page.control.Command2_Click();
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in Command2_Click : 5174 : "));
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
}

TEST_F(AnalyserVerification, UnreachableServerIsTheClicksFailureAndHidesTheUpload) {
  Page page("http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/Corvane-dev");
  // The button starts out hidden, so it is shown by hand first; without this the check that a
  // failed click hides it would prove nothing.
  page.surface.setVisible(Element::Command3, true);
  page.choose("ORD", writeTemplate(dir_, paragraphs({"$$A:b$$"})));
  page.control.Command2_Click();
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in Command2_Click : -2147012867 : "));
  EXPECT_FALSE(page.surface.visible(Element::Command3));
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
  EXPECT_TRUE(page.lines().empty());
}

// The content decides and not the ending .doc, which is one of those the dialog's filter offers.
TEST_F(AnalyserVerification, NotAWordFileIsTheClicksFailure) {
  Page page(host());
  testsupport::writeFile(dir_ / "notes.doc", "just some text");
  page.choose("ORD", (dir_ / "notes.doc").string());
  page.control.Command2_Click();
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in Command2_Click : 5792 : "));
}

// The failed scan does not stop the click: the request is then the empty text, which is posted as
// an empty body. The reply is still read, so the second box comes from the parser, with the
// server's status added to explain why there is no XML.
TEST_F(AnalyserVerification, ScanFailurePostsAnEmptyBodyAndReportsTheServersRefusalAsUnreadable) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("400 Bad Request", "not a verification request"));
  Page page(peer.url("/b"));
  page.choose("ORD", writeTemplate(dir_, paragraphs({"$$tableRow$$"})));
  page.control.Command2_Click();
  ASSERT_EQ(page.box.texts().size(), 2u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in queryConstructor : 9 : "));
  EXPECT_EQ(page.box.texts()[1],
            "error in parser : 91 : Object variable not set (the reply holds no XML document) "
            "(the server answered 400 Bad Request)");
  EXPECT_THAT(peer.request(), EndsWith("\r\n\r\n"));
  EXPECT_THAT(peer.request(), HasSubstr("Content-Length: 0\r\n"));
}

// The reply cases read from a raw peer.
struct ReplyCase {
  const char* name;
  std::string reply;
  std::vector<std::string> boxes;  // the beginnings of the boxes shown
  std::vector<std::string> lines;  // List1; "$OK" stands for the no-errors line
  std::string explanations;        // Text2 after clicking each line, "|" between
  // Also the expected visibility of Command3, since the upload is offered just when nothing was
  // rejected and the reply could be read.
  bool allGood;
  std::string accepted;  // the keys of goodKeywords, each in brackets
};
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class AnalyserReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(AnalyserReply, IsReadByTheParsersRules) {
  const ReplyCase& c = GetParam();
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", c.reply, "Content-Type: text/xml\r\n"));
  testsupport::TempDir dir;
  Page page(peer.url("/Corvane-dev"));
  // Each case sends the same small template. The replies may speak of other keywords, because the
  // lists are filled from the reply and are not matched against the request.
  const std::string path = writeTemplate(dir, paragraphs({"$$A:b$$"}));
  page.choose("ORD", path);
  page.control.Command2_Click();

  const std::vector<std::string> boxes = page.box.texts();
  // The counts must agree before the boxes are compared by index, so a difference stops the test
  // here.
  ASSERT_EQ(boxes.size(), c.boxes.size()) << (boxes.empty() ? "" : boxes[0]);
  for (std::size_t k = 0; k < boxes.size(); ++k) EXPECT_THAT(boxes[k], StartsWith(c.boxes[k]));
  std::vector<std::string> expected = c.lines;
  // The template's path is known only at run time, so the table of cases cannot hold the full
  // line.
  for (std::string& line : expected) {
    if (line == "$OK") line = "No errors detected in your document " + path;
  }
  EXPECT_EQ(page.lines(), expected);
  // The lines are clicked in order and Text2 is read after each, so two rejections read as "no
  // such column|unknown &amp; odd". A click on the no-errors line writes nothing to Text2, so for
  // that line alone the joined text stays empty.
  std::string explanations;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    explanations += (k ? "|" : "") + page.explanation(static_cast<int>(k));
  }
  EXPECT_EQ(explanations, c.explanations);
  EXPECT_EQ(page.control.allGood(), c.allGood);
  EXPECT_EQ(page.surface.visible(Element::Command3), c.allGood);
  // A keyword accepted first and rejected later must also leave goodKeywords, which is why
  // RejectionAfterAcceptanceWins expects "[C]" alone.
  EXPECT_EQ(keysOf(page.control.goodKeywords()), c.accepted);
  EXPECT_THAT(peer.request(), StartsWith("POST /Corvane-dev/ValueParser HTTP/1.1\r\n"));
  EXPECT_THAT(peer.request(), Not(HasSubstr("Content-Type")));
  EXPECT_THAT(peer.request(), EndsWith("\r\n\r\n<dataBase radical=\"ORD\"><field value=\"A:b\"/></dataBase>"));
}

// Only the word good accepts; another first child is the reason for the rejection, kept as XML
// text, so &amp; and CDATA marks remain. A field without a child is error 91 and ends the reading,
// but a cell without one is passed over. A table's own text children judge its condition: with
// "first", an accepted cell and "second", it is listed once with "first" and the cell still
// counts. In WhatWasReadBeforeTheFailureIsListed, C is accepted and D rejected before A:b fails; E
// is not reached.
INSTANTIATE_TEST_SUITE_P(
    Replies, AnalyserReply,
    testing::Values(
        ReplyCase{"AllGood", "<dataBase><field value=\"A:b\">good</field></dataBase>", {}, {"$OK"}, "", true, "[A:b]"},
        ReplyCase{"ElementRootWithoutChildren", "<anything/>", {}, {"$OK"}, "", true, ""},
        ReplyCase{"RejectedFieldAndCells",
                  "<r><field value=\"A:b\">no such column</field><table condition=\"L:o=A:id\">"
                  "<cell value=\"L:x\">good</cell><cell value=\"L:y\">unknown &amp; odd</cell></table></r>",
                  {},
                  {"A:b", "L:y"},
                  "no such column|unknown &amp; odd",
                  false,
                  "[L:x]"},
        ReplyCase{"RejectedCondition",
                  "<r><table condition=\"L:o=A:id\">bad link<cell value=\"L:x\"/></table></r>",
                  {},
                  {"$$table condition=\"L:o=A:id\"$$"},
                  "bad link",
                  false,
                  ""},
        ReplyCase{"CellWithoutVerdictIsNeitherListedNorCounted",
                  "<r><table condition=\"c\"><cell value=\"L:x\"/></table><field value=\"A:b\">good</field></r>",
                  {},
                  {"$OK"},
                  "",
                  true,
                  "[A:b]"},
        ReplyCase{"VerdictIsTheXmlTextOfTheFirstChild",
                  "<r><field value=\"A:b\"><b>bold</b> reason</field><field value=\"C\"><![CDATA[x<y]]></field></r>",
                  {},
                  {"A:b", "C"},
                  "<b>bold</b>|<![CDATA[x<y]]>",
                  false,
                  ""},
        ReplyCase{"OtherElementsAndNodesAreIgnored",
                  "<r><!-- note --><other value=\"A:b\">bad</other>text<field value=\"A:b\">good</field></r>",
                  {},
                  {"$OK"},
                  "",
                  true,
                  "[A:b]"},
        // A keyword met again keeps one verdict: accepted twice stays
        // accepted, a rejection wins whatever its place, and the first
        // rejection's explanation is kept.
        ReplyCase{
            "AcceptedTwiceStaysAccepted",
            "<r><field value=\"A:b\">good</field><table condition=\"c\"><cell value=\"A:b\">good</cell></table></r>",
            {},
            {"$OK"},
            "",
            true,
            "[A:b]"},
        ReplyCase{"RejectionAfterAcceptanceWins",
                  "<r><field value=\"A:b\">good</field><field value=\"C\">good</field>"
                  "<table condition=\"c\"><cell value=\"A:b\">no such column</cell></table></r>",
                  {},
                  {"A:b"},
                  "no such column",
                  false,
                  "[C]"},
        ReplyCase{
            "AcceptanceAfterRejectionDoesNotUndoIt",
            "<r><field value=\"A:b\">bad</field><table condition=\"c\"><cell value=\"A:b\">good</cell></table></r>",
            {},
            {"A:b"},
            "bad",
            false,
            ""},
        ReplyCase{
            "RejectedTwiceIsListedOnceWithTheFirstExplanation",
            "<r><field value=\"A:b\">bad</field><field value=\"C\">worse</field><field value=\"A:b\">other</field>"
            "<field value=\"D\">read on</field></r>",
            {},
            {"A:b", "C", "D"},
            "bad|worse|read on",
            false,
            ""},
        ReplyCase{"ConditionRejectedTwiceIsListedOnce",
                  "<r><table condition=\"c\">first<cell value=\"L:x\">good</cell>second</table></r>",
                  {},
                  {"$$table condition=\"c\"$$"},
                  "first",
                  false,
                  "[L:x]"},
        // A reply that cannot be read verifies nothing: its box, no
        // no-errors line, no upload.
        ReplyCase{"DeclarationFirstIsATypeMismatch",
                  "<?xml version=\"1.0\"?><r><field value=\"A:b\">good</field></r>",
                  {"error in parser : 13 : "},
                  {},
                  "",
                  false,
                  ""},
        ReplyCase{"EmptyReplyIsAMissingObject", "", {"error in parser : 91 : "}, {}, "", false, ""},
        ReplyCase{"ReplyThatIsNotXml", "Internal error", {"error in parser : 91 : "}, {}, "", false, ""},
        ReplyCase{"FieldWithoutChildIsAMissingObject",
                  "<r><field value=\"A:b\"/></r>",
                  {"error in parser : 91 : "},
                  {},
                  "",
                  false,
                  ""},
        ReplyCase{"WhatWasReadBeforeTheFailureIsListed",
                  "<r><field value=\"C\">good</field><field value=\"D\">bad</field><field value=\"A:b\"/>"
                  "<field value=\"E\">never read</field></r>",
                  {"error in parser : 91 : "},
                  {"D"},
                  "bad",
                  false,
                  "[C]"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AnalyserReplyState, ListsAndVerdictsAreReplacedOnlyWhenAReplyIsRead) {
  // The peer gives its answers in turn: a readable rejection for the first click, then a reset
  // connection for the second.
  RawPeer peer(std::vector<testsupport::PeerAnswer>{
      {Behaviour::Reply, testsupport::httpReply("200 OK", "<r><field value=\"A:b\">bad</field></r>")},
      {Behaviour::Reset, ""}});
  testsupport::TempDir dir;
  Page page(peer.url("/b"));
  page.choose("ORD", writeTemplate(dir, paragraphs({"$$A:b$$"})));
  page.control.Command2_Click();
  EXPECT_EQ(page.explanation(0), "bad");

  page.control.Command2_Click();  // the peer resets: no reply read
  // One box in all: the first click showed none although it rejected a keyword, since a rejection
  // is a result to list and not an error to report.
  ASSERT_EQ(page.box.texts().size(), 1u);
  EXPECT_THAT(page.box.texts()[0], StartsWith("error in Command2_Click : "));
  // The second click failed before a reply was read, so the line, its explanation and the verdicts
  // are still the first reply's. Clearing them at the start of the click would break this.
  EXPECT_THAT(page.lines(), ElementsAre("A:b"));
  EXPECT_EQ(page.surface.text(Element::Text2), "bad");
  EXPECT_EQ(keysOf(page.control.badKeywords()), "[A:b]");
  EXPECT_FALSE(page.control.allGood());
}

}  // namespace

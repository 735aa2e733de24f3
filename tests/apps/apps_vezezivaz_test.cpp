// The vezezivaz command line: tables, request and check, with their output,
// messages and exit statuses, against the reference server process and
// raw peers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apps_program.h"
#include "docx_builder.h"
#include "raw_peer.h"

namespace {

using appstest::Outcome;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::Behaviour;
using testsupport::RawPeer;

// Runs the vezezivaz binary as a child process and compares its output, its messages and its exit
// status with what is expected. Templates are written into a directory that belongs to the one
// test, while a single demo server process serves the whole suite. Where a test needs a particular
// reply or a failure, a RawPeer gives prepared answers and keeps the requests it received, so the
// test can count and read them. A check first has the template's keywords verified and prints the
// rejected ones; an upload follows only when the reply was readable and rejected nothing. Status 1
// stands for a rejection or failure, 2 for wrong usage.
class VezezivazProgram : public testing::Test {
 protected:
  // GoogleTest calls this once before the first test of a suite. VezezivazPassing inherits it and
  // is a suite of its own, so it sets the shared pointer again and gets its own server.
  static void SetUpTestSuite() { server_ = new appstest::DemoServerProcess; }
  static void TearDownTestSuite() { delete server_; }
  static std::string host() { return server_->url(); }
  static const appstest::DemoServerProcess& server() { return *server_; }

  Outcome run(const std::vector<std::string>& args) const {
    return appstest::program(VEZEZIVAZ_BINARY, args, dir_.path());
  }
  // Two calls with the default name in one test write to the same file; pass another name to keep
  // both.
  std::string templateWith(const std::string& text, const std::string& name = "t.docx") const {
    testsupport::writeDocx(dir_ / name, testsupport::p(text));
    return (dir_ / name).string();
  }

  // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
  testsupport::TempDir dir_;

 private:
  static inline appstest::DemoServerProcess* server_ = nullptr;
};

TEST_F(VezezivazProgram, TablesPrintsCodeTabNameInTheServersOrder) {
  Outcome tables = run({"tables", "--host", host()});
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out, "ORD\tOrders\nCLI\tClients\nLIN\tOrder lines\n");
  EXPECT_EQ(tables.err, "");
}

TEST_F(VezezivazProgram, TablesFromAnUnreachableServerIsReported) {
  Outcome tables = run({"tables", "--host", "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/x"});
  EXPECT_EQ(tables.status, 1);
  EXPECT_EQ(tables.out, "");
  // Only the start is compared, letter for letter, odd spelling included; the description after
  // the number is left open.
  EXPECT_THAT(tables.err, StartsWith("vezezivaz: erreor in UserControl_Initialize : -2147012867 : "));
}

TEST_F(VezezivazProgram, TablesWithAnEntryEndingTheListStillListsItsEmptyItem) {
  // Split at "#", the reply gives "ORDOrders" and an empty item. The first becomes the code ORD
  // and the name Orders; the second has neither and prints as a lone tab.
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "ORDOrders#"));
  Outcome tables = run({"tables", "--host", peer.url("/b")});
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out, "ORD\tOrders\n\t\n");
}

TEST_F(VezezivazProgram, RequestPrintsTheVerificationRequestOffline) {
  const std::string path = templateWith("$$Client:Name$$ $$multival(Client:Phone,Client:Fax,\", \")$$ $$end$$");
  // No --host is given: the request is built from the template and the table alone.
  Outcome request = run({"request", path, "--table", "CLI"});
  EXPECT_EQ(request.status, 0) << request.err;
  // multival gives one field for each of its two names and none for its separator, and the end
  // keyword is sent like any other field.
  EXPECT_EQ(request.out,
            "<dataBase radical=\"CLI\"><field value=\"Client:Name\"/><field value=\"Client:Phone\"/>"
            "<field value=\"Client:Fax\"/><field value=\"end\"/></dataBase>\n");
  // Without --table the request is still printed, with the word null where the code would stand.
  Outcome noTable = run({"request", path});
  EXPECT_THAT(noTable.out, StartsWith("<dataBase radical=\"null\">"));
}

TEST_F(VezezivazProgram, RequestThatCannotBeBuiltPrintsAnEmptyLine) {
  Outcome request = run({"request", templateWith("$$tableRow$$"), "--table", "ORD"});
  EXPECT_EQ(request.status, 1);
  // Output keeps its one line even when there is no request to print; the reason goes to the error
  // stream.
  EXPECT_EQ(request.out, "\n");
  EXPECT_THAT(request.err, StartsWith("vezezivaz: error in queryConstructor : 9 : "));
}

TEST_F(VezezivazProgram, CheckOfAGoodTemplatePrintsTheNoErrorsLine) {
  const std::string path = templateWith("$$Order:Number$$ of $$Order:Date$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", host(), "--explain"});
  EXPECT_EQ(check.status, 0) << check.err;
  // With --explain a tab and a second column follow each entry, and here that column is empty.
  // Without the option the line ends right after the path, as in the test of the passing
  // templates.
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\t\n");
  EXPECT_EQ(check.err, "");
}

TEST_F(VezezivazProgram, CheckListsTheRejectedKeywords) {
  const std::string path = templateWith("$$Order:Number$$ $$Order:Nope$$ $$Nothing$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", host()});
  EXPECT_EQ(check.status, 1);
  // Only the rejected names are printed, one to a line, and the accepted Order:Number is left out.
  // The error stream stays empty because a rejection is a result of the check, shown by the
  // status.
  EXPECT_EQ(check.out, "Order:Nope\nNothing\n");
  EXPECT_EQ(check.err, "");
}

// XML reading turns every line break into a line feed before the control
// sees it.
TEST_F(VezezivazProgram, ExplainEscapesBackslashesAndLineBreaks) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK",
                                                        "<r><field value=\"A:b\">C:\\dir\nnext line</field>"
                                                        "<field value=\"C:d\">a &lt; b</field></r>"));
  Outcome check =
      run({"check", templateWith("$$A:b$$ $$C:d$$"), "--table", "ORD", "--host", peer.url("/b"), "--explain"});
  EXPECT_EQ(check.status, 1);
  // Without the C++ escapes, the text C:\dir, a line feed and "next line" come out as
  // C:\\dir\nnext line, which keeps each keyword on one output line. The entity &lt; is printed as
  // it came, not turned into a character.
  EXPECT_EQ(check.out, "A:b\tC:\\\\dir\\nnext line\nC:d\ta &lt; b\n");
}

// A reply that cannot be read verified nothing: no no-errors line, no upload.
TEST_F(VezezivazProgram, UnreadableReplyListsNothingAndUploadsNothing) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "<?xml version=\"1.0\"?><r/>"));
  const std::string path = templateWith("$$A:b$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_THAT(check.err, StartsWith("vezezivaz: error in parser : 13 : "));
  // The one request is the verification; an upload would have been the second.
  EXPECT_EQ(peer.requests().size(), 1u);
}

// Templates the generator fills pass: the demo's own, the order template as
// LibreOffice saves it, and a layout naming a field also in a row, closing
// its table with "fin" and carrying keywords after it.
struct PassingTemplate {
  const char* name;
  std::string path;  // from the source folder; empty: the layout below
  const char* table;
};
// GoogleTest finds this function by its name and uses it to show the parameter in its messages;
// otherwise it would have to print the struct's raw bytes.
void PrintTo(const PassingTemplate& c, std::ostream* out) { *out << c.name; }

// The base already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class VezezivazPassing : public VezezivazProgram, public testing::WithParamInterface<PassingTemplate> {};

TEST_P(VezezivazPassing, CheckExitsWithZero) {
  std::string path = (testsupport::sourceDir() / GetParam().path).string();
  if (GetParam().path.empty()) {
    path = (dir_ / "layout.docx").string();
    // Order:Number stands both in the first paragraph and in the table row, and two keywords
    // follow the closing marker: the check has to accept a repeated field and go on past the
    // table.
    testsupport::writeDocx(path, testsupport::p("Order $$Order:Number$$ for $$Client:Name$$") +
                                     testsupport::p("$$table condition=\"Line:Order=Order:Id\"$$") +
                                     testsupport::table({{"$$Line:Product$$", "$$Order:Number$$", "$$Line:Qty$$"}}) +
                                     testsupport::p("$$fin$$") + testsupport::p("$$Order:Total$$ $$Client:City$$"));
  }
  Outcome check = run({"check", path, "--table", GetParam().table, "--host", host()});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\n");
  EXPECT_EQ(check.err, "");
}

// The last argument builds each test's name from the case, so names must be unique and made of
// letters and digits. The first one runs as
// Templates/VezezivazPassing.CheckExitsWithZero/DemoOrder.
INSTANTIATE_TEST_SUITE_P(Templates, VezezivazPassing,
                         testing::Values(PassingTemplate{"DemoOrder", "src/server/demo/order.docx", "ORD"},
                                         PassingTemplate{"DemoClient", "src/server/demo/client.docx", "CLI"},
                                         PassingTemplate{"LibreOfficeOdt", "tests/word/fixtures/order_template.odt",
                                                         "ORD"},
                                         PassingTemplate{"FieldAlsoInARowAndKeywordsAfterFin", "", "ORD"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The stored id, printed last, is the template the generator then fills and
// the server lists.
TEST_F(VezezivazProgram, UploadPrintsTheStoredIdThatGeneratesAndIsListed) {
  const std::string path = (dir_ / "order.ott").string();
  testsupport::writeFile(path,
                         testsupport::readFile(testsupport::sourceDir() / "tests/word/fixtures/order_template.ott"));
  Outcome check = run({"check", path, "--table", "ORD", "--host", host(), "--upload"});
  ASSERT_EQ(check.status, 0) << check.err;
  // The no-errors line and then the id. This has to be an assertion that stops the test, since the
  // next line reads the second element.
  ASSERT_EQ(check.outLines().size(), 2u) << check.out;
  const std::string id = check.outLines()[1];
  EXPECT_THAT(id, testing::MatchesRegex("[0-9]{16}"));
  // Both messages go to the error stream although the upload succeeded, so text there does not by
  // itself mean failure.
  EXPECT_EQ(check.err, "vezezivaz: end upload0 : \nvezezivaz: file stored in the server : " + id + "\n");

  testsupport::TempDir temp;
  Outcome generate = appstest::talvero(
      {"generate", "--type", "Order", "--template", id, "--oid", appstest::orderId(0), "--host", host()}, dir_.path(),
      {"TEMP=" + temp.path().string()});
  ASSERT_EQ(generate.status, 0) << generate.err;
  ASSERT_EQ(generate.outLines().size(), 1u) << generate.out;
  EXPECT_THAT(testsupport::visibleText(generate.outLines()[0]), HasSubstr("Order " + appstest::orderNumber(0)));

  // The server program is run a second time, on the database file of the server that is still
  // running, just to list the stored templates.
  Outcome listed = appstest::program(TALVERO_SERVER_BINARY, {"--db", server().database(), "--templates"}, dir_.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  // A row holds the id, the table code, the size in bytes and the time, with tabs between. The
  // pattern is searched for anywhere in the output, because the list may hold other templates too.
  EXPECT_THAT(listed.out, testing::ContainsRegex(id + "\tORD\t" + std::to_string(testsupport::readFile(path).size()) +
                                                 "\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\n"));
}

TEST_F(VezezivazProgram, CheckWithoutATableAsksForOne) {
  Outcome check = run({"check", templateWith("$$A:b$$"), "--host", host()});
  // Leaving out --table gives status 1 and this message, whereas --table without a value is a
  // usage error with status 2.
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, "vezezivaz: You must choose a table name in order to launch an analysis of your document\n");
}

TEST_F(VezezivazProgram, UploadRunsWhenNothingWasRejectedAndWaitsForTheTransfer) {
  // The peer uses its answers in order: the first serves the verification, the second the upload.
  // In the first, the text "good" marks A:b as accepted.
  RawPeer peer(std::vector<testsupport::PeerAnswer>{
      {Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase><field value=\"A:b\">good</field></dataBase>")},
      {Behaviour::Reply, testsupport::httpReply("200 OK", "0000000000000042")}});
  const std::string path = templateWith("$$A:b$$");
  Outcome check = run({"check", path, "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\n0000000000000042\n");
  EXPECT_EQ(check.err, "vezezivaz: end upload0 : \nvezezivaz: file stored in the server : 0000000000000042\n");
  std::vector<std::string> requests = peer.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[1], StartsWith("POST /b/UploadDocument?ObjSql=LIN HTTP/1.1\r\n"));
  // The blank line before the file's bytes shows that the body is the template itself, unchanged,
  // with no form wrapping around it.
  EXPECT_THAT(requests[1], EndsWith("\r\n\r\n" + testsupport::readFile(path)));
}

TEST_F(VezezivazProgram, UploadFailureArrivesBeforeTheProgramEnds) {
  // The first reply names no field at all, which counts as nothing rejected, so the upload starts
  // and meets the reset connection.
  RawPeer peer(std::vector<testsupport::PeerAnswer>{{Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase/>")},
                                                    {Behaviour::Reset, ""}});
  Outcome check = run({"check", templateWith("$$A:b$$"), "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  // The program has to wait for the transfer to end; if it left earlier, the error line and status
  // 1 would be lost.
  EXPECT_THAT(check.err, StartsWith("vezezivaz: end upload0 : \nvezezivaz: error code -"));
}

TEST_F(VezezivazProgram, UploadRefusedByThePeerIsTheErrorBoxAndExitsWithOne) {
  RawPeer peer(std::vector<testsupport::PeerAnswer>{
      {Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase/>")},
      {Behaviour::Reply, testsupport::httpReply("500 Internal Server Error", "disk full\nat sector 9")}});
  const std::string path = templateWith("$$A:b$$");
  Outcome check = run({"check", path, "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  // The verification had already passed, so its line stays in the output even though the refused
  // upload makes the status 1.
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\n");
  // Of the two-line body only "disk full" is shown, after the status code and its reason phrase.
  EXPECT_EQ(check.err, "vezezivaz: end upload0 : \nvezezivaz: error code 500 : Internal Server Error : disk full\n");
}

TEST_F(VezezivazProgram, UploadIsSkippedWhenAKeywordWasRejected) {
  // The text "no" rejects A:b, so a single request must reach the peer.
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "<r><field value=\"A:b\">no</field></r>"));
  Outcome check = run({"check", templateWith("$$A:b$$"), "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "A:b\n");
  EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(VezezivazProgram, UsageErrorsExitWithTwo) {
  // In turn: no template, an option without its value, an unknown option, no template for request,
  // an unknown command. No a.docx was written, yet the status is 2: the arguments are judged
  // before the file is needed.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"check"}, {"check", "a.docx", "--table"}, {"tables", "--nope"}, {"request"}, {"frobnicate"}}) {
    Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 2) << args[0];
    EXPECT_THAT(outcome.err, HasSubstr("usage: vezezivaz")) << args[0];
  }
  // Help that was asked for goes to the output with status 0, while the same usage text after a
  // mistake goes to the error stream.
  Outcome help = run({"check", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: vezezivaz"));
}

}  // namespace

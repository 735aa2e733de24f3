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

class VezezivazProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new appstest::DemoServerProcess; }
  static void TearDownTestSuite() { delete server_; }
  static std::string host() { return server_->url(); }

  Outcome run(const std::vector<std::string>& args) const { return appstest::program(VEZEZIVAZ_BINARY, args, dir_.path()); }
  std::string templateWith(const std::string& text, const std::string& name = "t.docx") const {
    testsupport::writeDocx(dir_ / name, testsupport::p(text));
    return (dir_ / name).string();
  }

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
  EXPECT_THAT(tables.err, StartsWith("vezezivaz: erreor in UserControl_Initialize : -2147012867 : "));
}

TEST_F(VezezivazProgram, TablesWithAnEntryEndingTheListStillListsItsEmptyItem) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "ORDOrders#"));
  Outcome tables = run({"tables", "--host", peer.url("/b")});
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_EQ(tables.out, "ORD\tOrders\n\t\n");
}

TEST_F(VezezivazProgram, RequestPrintsTheVerificationRequestOffline) {
  const std::string path = templateWith("$$Client:Name$$ $$multival(Client:Phone,Client:Fax,\", \")$$ $$end$$");
  Outcome request = run({"request", path, "--table", "CLI"});
  EXPECT_EQ(request.status, 0) << request.err;
  EXPECT_EQ(request.out,
            "<dataBase radical=\"CLI\"><field value=\"Client:Name\"/><field value=\"Client:Phone\"/>"
            "<field value=\"Client:Fax\"/><field value=\"end\"/></dataBase>\n");
  Outcome noTable = run({"request", path});
  EXPECT_THAT(noTable.out, StartsWith("<dataBase radical=\"null\">"));
}

TEST_F(VezezivazProgram, RequestThatCannotBeBuiltPrintsAnEmptyLine) {
  Outcome request = run({"request", templateWith("$$tableRow$$"), "--table", "ORD"});
  EXPECT_EQ(request.status, 1);
  EXPECT_EQ(request.out, "\n");
  EXPECT_THAT(request.err, StartsWith("vezezivaz: error in queryConstructor : 9 : "));
}

TEST_F(VezezivazProgram, CheckOfAGoodTemplatePrintsTheNoErrorsLine) {
  const std::string path = templateWith("$$Order:Number$$ of $$Order:Date$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", host(), "--explain"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\t\n");
  EXPECT_EQ(check.err, "");
}

TEST_F(VezezivazProgram, CheckListsTheRejectedKeywords) {
  const std::string path = templateWith("$$Order:Number$$ $$Order:Nope$$ $$Nothing$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", host()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "Order:Nope\nNothing\n");
  EXPECT_EQ(check.err, "");
}

// XML reading turns every line break into a line feed before the control
// sees it.
TEST_F(VezezivazProgram, ExplainEscapesBackslashesAndLineBreaks) {
  RawPeer peer(Behaviour::Reply,
               testsupport::httpReply("200 OK", "<r><field value=\"A:b\">C:\\dir\nnext line</field>"
                                                "<field value=\"C:d\">a &lt; b</field></r>"));
  Outcome check = run({"check", templateWith("$$A:b$$ $$C:d$$"), "--table", "ORD", "--host", peer.url("/b"), "--explain"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "A:b\tC:\\\\dir\\nnext line\nC:d\ta &lt; b\n");
}

// The parser's failure leaves nothing rejected, so the no-errors line is
// listed; its message still makes the run a failure.
TEST_F(VezezivazProgram, UnreadableReplyListsNoErrorsButExitsWithOne) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "<?xml version=\"1.0\"?><r/>"));
  const std::string path = templateWith("$$A:b$$");
  Outcome check = run({"check", path, "--table", "ORD", "--host", peer.url("/b")});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "No errors detected in your document " + path + "\n");
  EXPECT_THAT(check.err, StartsWith("vezezivaz: error in parser : 13 : "));
}

TEST_F(VezezivazProgram, CheckWithoutATableAsksForOne) {
  Outcome check = run({"check", templateWith("$$A:b$$"), "--host", host()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, "vezezivaz: You must choose a table name in order to launch an analysis of your document\n");
}

TEST_F(VezezivazProgram, UploadRunsWhenNothingWasRejectedAndWaitsForTheTransfer) {
  RawPeer peer(std::vector<testsupport::PeerAnswer>{
      {Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase><field value=\"A:b\">good</field></dataBase>")},
      {Behaviour::Reply, testsupport::httpReply("200 OK", "0000000000000042")}});
  const std::string path = templateWith("$$A:b$$");
  Outcome check = run({"check", path, "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err, "vezezivaz: end upload0 : \n");
  std::vector<std::string> requests = peer.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[1], StartsWith("POST /b/UploadDocument?ObjSql=LIN HTTP/1.1\r\n"));
  EXPECT_THAT(requests[1], EndsWith("\r\n\r\n" + testsupport::readFile(path)));
}

TEST_F(VezezivazProgram, UploadFailureArrivesBeforeTheProgramEnds) {
  RawPeer peer(std::vector<testsupport::PeerAnswer>{
      {Behaviour::Reply, testsupport::httpReply("200 OK", "<dataBase/>")}, {Behaviour::Reset, ""}});
  Outcome check = run({"check", templateWith("$$A:b$$"), "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.err, StartsWith("vezezivaz: end upload0 : \nvezezivaz: error code -"));
}

TEST_F(VezezivazProgram, UploadIsSkippedWhenAKeywordWasRejected) {
  RawPeer peer(Behaviour::Reply, testsupport::httpReply("200 OK", "<r><field value=\"A:b\">no</field></r>"));
  Outcome check = run({"check", templateWith("$$A:b$$"), "--table", "LIN", "--host", peer.url("/b"), "--upload"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "A:b\n");
  EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(VezezivazProgram, UsageErrorsExitWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"check"}, {"check", "a.docx", "--table"}, {"tables", "--nope"}, {"request"}, {"frobnicate"}}) {
    Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 2) << args[0];
    EXPECT_THAT(outcome.err, HasSubstr("usage: vezezivaz")) << args[0];
  }
  Outcome help = run({"check", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: vezezivaz"));
}

}  // namespace

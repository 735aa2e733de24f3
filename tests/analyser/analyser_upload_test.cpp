// The upload click: the picked file's bytes posted in the background, the
// immediate "end upload" report and the transfer's outcome (its failure,
// the server's refusal, or what it stored) reported later on the owner's
// thread.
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

const std::string accepted = testsupport::httpReply("200 OK", "0000000000000009");

// Uploads a file holding `bytes` as the table `code`'s template and waits
// for the transfer's end; the page afterwards.
std::unique_ptr<Page> uploadTo(const RawPeer& peer, const std::string& code, const std::string& bytes) {
  // The temporary directory goes when the function returns, after the transfer has ended. The page
  // is made on the heap because its control is built on the page's own box, container, surface and
  // dialog, so a page must not change its address.
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "t.docx", bytes);
  auto page = std::make_unique<Page>(peer.url("/b"));
  page->choose(code, (dir / "t.docx").string());
  page->control.Command3_Click();
  page->waitForUpload();
  return page;
}

TEST(AnalyserUpload, PostsTheFilesExactBytesWithoutAContentType) {
  RawPeer peer(Behaviour::Reply, accepted);
  testsupport::TempDir dir;
  std::string bytes = "PK\x03\x04 binary\r\n\0\xff bytes";
  // The length must be given: a std::string made from a character pointer stops at the first zero
  // byte. This adds the bytes 0 and 1 to the end of the file.
  bytes += std::string("\0\x01", 2);
  testsupport::writeFile(dir / "t.docx", bytes);
  Page page(peer.url("/Corvane-dev"));
  page.choose("ORD", (dir / "t.docx").string());

  page.control.Command3_Click();
  // The outcome can arrive only while the owner's messages are pumped, so even a quick reply
  // cannot add a second box before waitForUpload. At this point the pointer is already back to
  // Default and there is no stored id.
  EXPECT_THAT(page.box.texts(), ElementsAre("end upload0 : "));
  EXPECT_EQ(page.container.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
  EXPECT_EQ(page.control.storedTemplate(), std::nullopt);
  page.waitForUpload();
  EXPECT_THAT(page.box.texts(), ElementsAre("end upload0 : ", "file stored in the server : 0000000000000009"));
  EXPECT_EQ(page.control.storedTemplate(), "0000000000000009");
  EXPECT_EQ(page.control.Inet1().ResponseCode(), 200);

  const std::string sent = peer.request();
  EXPECT_THAT(sent, StartsWith("POST /Corvane-dev/UploadDocument?ObjSql=ORD HTTP/1.1\r\n"));
  EXPECT_THAT(sent, HasSubstr("\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n"));
  EXPECT_THAT(sent, Not(HasSubstr("Content-Type")));
  // The bytes must directly follow the blank line that ends the headers and must end the request,
  // so nothing is added, converted or cut.
  EXPECT_THAT(sent, EndsWith("\r\n\r\n" + bytes));
}

TEST(AnalyserUpload, EmptyFileIsAnEmptyBody) {
  RawPeer peer(Behaviour::Reply, accepted);
  auto page = uploadTo(peer, "CLI", "");
  EXPECT_THAT(page->box.texts(), ElementsAre("end upload0 : ", "file stored in the server : 0000000000000009"));
  EXPECT_THAT(peer.request(), StartsWith("POST /b/UploadDocument?ObjSql=CLI HTTP/1.1\r\n"));
  EXPECT_THAT(peer.request(), HasSubstr("\r\nContent-Length: 0\r\n"));
  // Nothing may follow the blank line, which together with the zero length shows that the empty
  // file was still posted.
  EXPECT_THAT(peer.request(), EndsWith("\r\n\r\n"));
}

// Unencoded, the ampersand would end the parameter and the server would read the code as "A".
TEST(AnalyserUpload, TableCodeIsPercentEncodedInTheQuery) {
  RawPeer peer(Behaviour::Reply, accepted);
  uploadTo(peer, "A&B", "x");
  EXPECT_THAT(peer.request(), StartsWith("POST /b/UploadDocument?ObjSql=A%26B HTTP/1.1\r\n"));
}

// The stalled peer keeps the first transfer open, so the second click cannot start another. That
// click reports the failure itself and must restore the pointer on this path too.
TEST(AnalyserUpload, SecondClickWhileTheTransferRunsFailsAtTheStart) {
  RawPeer peer(Behaviour::Stall);
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "t.docx", "x");
  Page page(peer.url("/b"));
  page.choose("ORD", (dir / "t.docx").string());
  page.control.Command3_Click();
  page.control.Command3_Click();
  EXPECT_THAT(
      page.box.texts(),
      ElementsAre("end upload0 : ", "error in Command3_Click : 35764 : Still executing last request\r\nLigne : 15"));
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
}

// The click only starts the transfer, so it reports "end upload" even with nobody listening; the
// failure comes in a second box, through the state change, once messages are pumped.
TEST(AnalyserUpload, UnreachableServerReportsTheStateErrorAfterTheEndUpload) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "t.docx", "x");
  Page page("http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/Corvane-dev");
  page.choose("ORD", (dir / "t.docx").string());
  page.control.Command3_Click();
  EXPECT_THAT(page.box.texts(), ElementsAre("end upload0 : "));
  page.waitForUpload();
  ASSERT_EQ(page.box.texts().size(), 2u);
  EXPECT_THAT(page.box.texts()[1], StartsWith("error code -2147012867 : A connection with the server could not be"));
  EXPECT_EQ(page.box.messages()[1].title, "vezezivaz");
}

// "*.doc" is the name a cancelled dialog leaves. Opening it fails before the transfer starts, so
// there is no "end upload" box and the peer sees no request.
TEST(AnalyserUpload, CancelledDialogNameFailsAtTheOpeningAndSendsNothing) {
  RawPeer peer(Behaviour::Reply, accepted);
  Page page(peer.url("/b"));
  page.choose("ORD", "*.doc");
  page.control.Command3_Click();
  EXPECT_THAT(page.box.texts(), ElementsAre("error in Command3_Click : 53 : File not found (*.doc)\r\nLigne : 5"));
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
  EXPECT_FALSE(page.control.Inet1().StillExecuting());
  EXPECT_TRUE(peer.requests().empty());
}

// The loop stops just short of icError, and none of the states it passes may open a box. The error
// state is then raised with no transfer behind it, hence the code 0 and the empty text.
TEST(AnalyserUpload, OnlyTheErrorAndTheCompletedStatesAreReported) {
  Page page(templating::defaultHost);
  for (int state = templating::InternetTransfer::icNone; state < templating::InternetTransfer::icError; ++state) {
    page.control.Inet1_StateChanged(state);
  }
  EXPECT_TRUE(page.box.texts().empty());
  page.control.Inet1_StateChanged(templating::InternetTransfer::icError);
  EXPECT_THAT(page.box.texts(), ElementsAre("error code 0 : "));
}

// What the server's reply makes of the upload, once the transfer ends.
struct OutcomeCase {
  const char* name;
  std::string reply;
  std::string box;                    // the box after "end upload0 : "
  std::optional<std::string> stored;  // storedTemplate() afterwards
};
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class AnalyserUploadOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(AnalyserUploadOutcome, IsReportedOnceTheTransferEnds) {
  RawPeer peer(Behaviour::Reply, GetParam().reply);
  auto page = uploadTo(peer, "ORD", "x");
  EXPECT_THAT(page->box.texts(), ElementsAre("end upload0 : ", GetParam().box));
  EXPECT_EQ(page->box.messages()[1].title, "vezezivaz");
  EXPECT_EQ(page->control.storedTemplate(), GetParam().stored);
}

// The status decides first: below 400 the reply's first line is the id, so "new\nmore" with 201
// stores "new"; in the two refusals, 400 and 500, the first line is the reason and nothing is
// stored. A line ends at CR LF or at LF alone. An empty refusal text drops its separator too,
// leaving "error code 400 : Bad Request" with no trailing colon.
INSTANTIATE_TEST_SUITE_P(
    Replies, AnalyserUploadOutcome,
    testing::Values(OutcomeCase{"StoredIdIsTheFirstLine",
                                testsupport::httpReply("200 OK", "0000000000000007\r\nsecond line"),
                                "file stored in the server : 0000000000000007", "0000000000000007"},
                    OutcomeCase{"AnyStatusBelow400Stored", testsupport::httpReply("201 Created", "new\nmore"),
                                "file stored in the server : new", "new"},
                    OutcomeCase{"ServerErrorWithItsText",
                                testsupport::httpReply("500 Internal Server Error", "disk full\r\ndetails"),
                                "error code 500 : Internal Server Error : disk full", std::nullopt},
                    OutcomeCase{"RefusalWithoutText", testsupport::httpReply("400 Bad Request", ""),
                                "error code 400 : Bad Request", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AnalyserUpload, ReferenceServersRefusalShowsItsStatusAndText) {
  testsupport::DemoServer server;
  testsupport::TempDir dir;
  Page page(server.host());
  page.choose("XYZ", writeTemplate(dir, paragraphs({"$$Client:Name$$"})));
  page.control.Command3_Click();
  page.waitForUpload();
  EXPECT_THAT(page.box.texts(), ElementsAre("end upload0 : ", "error code 404 : Not Found : Unknown table code 'XYZ'"));
  // The templates table must still hold its two rows, so the refused file was not stored.
  EXPECT_EQ(server.scalar("SELECT count(*) FROM templates"), "2");
}

// The four steps against the reference server: the verified template is
// stored as the chosen table's and served back byte for byte.
TEST(AnalyserUpload, VerifiedTemplateIsStoredOnTheReferenceServer) {
  testsupport::DemoServer server;
  testsupport::TempDir dir;
  Page page(server.host());
  page.control.UserControl_Show();
  page.chooseTable("Clients");
  const std::string path = writeTemplate(dir, paragraphs({"$$Client:Name$$, $$Client:City$$"}));
  page.openFile(path);
  page.control.Command2_Click();
  // The upload button is revealed by a successful verification, so a rejected keyword stops the
  // test here. The first box, if there is one, is printed to explain why.
  ASSERT_TRUE(page.surface.click(Element::Command3)) << (page.box.texts().empty() ? "" : page.box.texts()[0]);
  page.control.Command3_Click();
  page.waitForUpload();

  // The highest id is taken as the row just added; it must be the same text that the server sent
  // back and the control kept.
  const std::string id = server.scalar("SELECT id FROM templates ORDER BY id DESC LIMIT 1");
  EXPECT_THAT(page.box.texts(), ElementsAre("end upload0 : ", "file stored in the server : " + id));
  EXPECT_EQ(page.control.storedTemplate(), id);
  EXPECT_EQ(page.control.Inet1().ResponseCode(), 200);
  EXPECT_EQ(server.scalar("SELECT code FROM templates ORDER BY id DESC LIMIT 1"), "CLI");
  std::string hex;
  // The cast matters where char is signed: a negative byte shifted right would index before the
  // digits. Byte 0xE9 gives 14 and 9, so "E9". Upper case is needed to match the text that hex()
  // returns.
  for (char c : testsupport::readFile(path)) {
    static const char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  EXPECT_EQ(server.scalar("SELECT hex(bytes) FROM templates ORDER BY id DESC LIMIT 1"), hex);
}

}  // namespace

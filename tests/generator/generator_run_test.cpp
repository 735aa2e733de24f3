// Whole generation cycles against the reference value server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include <httplib.h>

#include "docx_builder.h"
#include "generator/batch_answers.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"
#include "platform/message_pump.h"
#include "word/application.h"
#include "word/office_converter.h"
#include "word/print_backend.h"

using namespace generator;
using namespace generator::testing;
namespace fs = std::filesystem;

namespace {

// Permission bits of the path itself: lstat does not follow a link, so a link's target cannot pass
// for the file. For a missing path the zeroed structure gives 0, which matches none of the
// expected modes.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Steps shared by the runs. display must come before runFor, since Start needs the Word that Show
// creates and the host set there. finTraitement is left to each test, because what exists before
// and after it is often the point.
class GenerationRun : public DemoServerTest {
 protected:
  // A displayed control talking to the demo server.
  void display(Page& page, bool batch = false) {
    // First of all, because it resets every property to its default; a host set earlier would be
    // lost.
    page->InitProperties();
    page->Show();
    page->host(host());
    page->batchProcess(batch);
  }
  // The type is set before download because the template is registered under it, and Start then
  // looks it up by the same type. Later calls with the same type use the template already
  // registered.
  void runFor(Page& page, const std::string& oid, const std::string& type = "Order") {
    page->oid(oid);
    page->objectType(type);
    page->download(orderTemplate());
    page->Start();
  }
  std::string startBox() const { return "erreur dans Start : 0 : hôte : " + host() + "\r\nà la ligne 0"; }

  // One single-mode run against a peer of the test's own that serves
  // `templateBytes` and answers every value request with `reply`.
  void runAgainstPeer(Page& page, const std::string& reply, const std::string& templateBytes) {
    httplib::Server peer;
    peer.Get("/Corvane-dev/ValueReader", [&](const httplib::Request&, httplib::Response& answer) {
      answer.set_content(templateBytes, "application/msword");
    });
    peer.Post("/Corvane-dev/ValueReader",
              [&](const httplib::Request&, httplib::Response& answer) { answer.set_content(reply, "text/xml"); });
    // Binding comes before the thread starts, so the port is known here and the thread has only to
    // listen.
    const int port = peer.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { peer.listen_after_bind(); });
    while (!peer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    display(page);
    page->host("http://127.0.0.1:" + std::to_string(port) + "/Corvane-dev");
    page->oid(orders()[0]);
    page->objectType("Other");
    page->download("0000000000000001");
    page->Start();
    // stop() makes listen_after_bind return, without which join would wait for ever. Both come
    // before the peer and the captured arguments go out of scope.
    peer.stop();
    serving.join();
  }
};

}  // namespace

TEST_F(GenerationRun, SingleModeKeepsTheDocumentAndItsValuesAndDeletesTheTemplate) {
  Page page;
  display(page);
  runFor(page, orders()[0]);
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  // One hourglass and one return to the default cover the download and Start together.
  EXPECT_EQ(page.container.pointers, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
  EXPECT_EQ(page.surface.state(Element::Label8).caption, "Chargement des documents");

  ASSERT_EQ(page->templateFiles().Count(), 1);
  const std::string templatePath = page->templateFiles().Items()[0];
  // The template lies one level deeper than the other files: TEMP, then the control's own folder,
  // then the identifier with ".doc". The document and the value file lie directly in TEMP.
  const fs::path downloads = fs::path(templatePath).parent_path();
  EXPECT_EQ(fs::path(templatePath).filename(), orderTemplate() + ".doc");
  EXPECT_EQ(downloads.parent_path(), temp_.path());
  EXPECT_TRUE(downloads.filename().string().starts_with("talvero-templates-")) << downloads;
  // The folder and the files in it are open to their owner alone, since TEMP may be shared with
  // other users.
  EXPECT_EQ(modeOf(downloads.string()), 0700u);
  EXPECT_EQ(modeOf(templatePath), 0600u);
  const std::string document = page->currentDocumentFile();
  EXPECT_EQ(fs::path(document).parent_path(), temp_.path());
  EXPECT_TRUE(fs::path(document).filename().string().starts_with("Order"));
  EXPECT_TRUE(document.ends_with(".doc"));
  EXPECT_TRUE(fs::path(page->currentValueFile()).filename().string().starts_with("object"));
  EXPECT_EQ(modeOf(page->currentValueFile()), 0600u);
  EXPECT_TRUE(contains(testsupport::readFile(page->currentValueFile()), demoOrderNumber(0)));

  const std::string text = testsupport::visibleText(document);
  EXPECT_TRUE(contains(text, "Order " + demoOrderNumber(0))) << text;
  EXPECT_TRUE(contains(text, "Dupont SARL")) << text;
  // Fields are written between "$$" marks in the template, so a mark left over would be a field
  // that was not filled.
  EXPECT_FALSE(contains(text, "$$")) << text;
  EXPECT_TRUE(page.surface.state(Element::Label3).visible);

  page->finTraitement();
  EXPECT_TRUE(page.box.messages().empty());
  // In single mode finTraitement removes the template folder but leaves the document and its
  // values for the user. It also lets go of Word, as the last check shows.
  EXPECT_FALSE(fs::exists(downloads));
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(page->currentValueFile()));
  EXPECT_TRUE(page.surface.state(Element::Command1).visible);
  EXPECT_TRUE(page.surface.state(Element::Label1).visible);
  EXPECT_FALSE(page.surface.state(Element::Label3).visible);
  EXPECT_FALSE(page->appli);
}

TEST_F(GenerationRun, ALegacyBinaryTemplateOnTheServerGeneratesItsDocument) {
  // The demo order template as LibreOffice saves it in the legacy binary format.
  const std::string docx = (outside_ / "order.docx").string();
  fs::copy_file(testsupport::sourceDir() / "src/server/demo/order.docx", docx);
  word::OfficeConverter converter;
  // Source, target and target format. The result is read back and added to the demo server under
  // an identifier of its own, so the control receives it through an ordinary download.
  converter.convert({docx, (outside_ / "order.doc").string(), "doc"});
  const std::string legacy = addOrderTemplate(testsupport::readFile(outside_ / "order.doc"));

  Page page;
  display(page);
  page->oid(orders()[0]);
  page->objectType("Order");
  page->download(legacy);
  page->Start();
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  const std::string text = testsupport::visibleText(page->currentDocumentFile());
  EXPECT_TRUE(contains(text, "Order " + demoOrderNumber(0))) << text;
  EXPECT_TRUE(contains(text, "Dupont SARL")) << text;
  EXPECT_FALSE(contains(text, "$$")) << text;
  page->finTraitement();
}

// The type stays "Order" throughout, so one template serves every order. The later downloads name
// an identifier the server does not know: had one been sent, its failure would appear in the
// message box.
TEST_F(GenerationRun, BatchWithASaveFolderLeavesEveryDocumentThereAndNothingInTemp) {
  const fs::path out = outside_.path();
  Page page;
  display(page, /*batch=*/true);
  postBatchAnswers(*page, page.surface, {true, out.string(), false});
  page->oid(orders()[0]);
  page->objectType("Order");
  page->download(orderTemplate());
  page->Start();
  for (std::size_t k = 1; k < orders().size(); ++k) {
    page->oid(orders()[k]);
    page->download("9999999999999999");  // registered already: nothing fetched
    page->Start();
  }
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  EXPECT_FALSE(fs::exists(tempPath("9999999999999999.doc")));
  EXPECT_EQ(page->templateFiles().Count(), 1);
  // One quit event for the whole batch, already counted before finTraitement is called.
  EXPECT_EQ(page.quits, 1);

  page->finTraitement();
  EXPECT_TRUE(page.box.messages().empty());
  // The template and the value files are gone, and the documents are in the save folder only.
  EXPECT_TRUE(tempEntries().empty());
  const std::vector<std::string> documents = page->documentFiles().Items();
  ASSERT_EQ(documents.size(), orders().size());
  // documentFiles keeps the order of the Starts, so entry k belongs to order k.
  for (std::size_t k = 0; k < documents.size(); ++k) {
    EXPECT_EQ(fs::path(documents[k]).parent_path(), out);
    const std::string text = testsupport::visibleText(documents[k]);
    EXPECT_TRUE(contains(text, "Order " + demoOrderNumber(static_cast<int>(k)))) << text;
    EXPECT_FALSE(contains(text, "$$"));
  }
  EXPECT_TRUE(page.surface.state(Element::Label2).visible);
}

TEST_F(GenerationRun, BatchWithoutSaveLeavesNoFileOfTheCycle) {
  Page page;
  display(page, true);
  // Empty answers: neither saving nor printing, so the documents have no reason to outlive the
  // cycle.
  postBatchAnswers(*page, page.surface, {});
  for (int k = 0; k < 2; ++k) runFor(page, orders()[static_cast<std::size_t>(k)]);
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  // The documents are read now because finTraitement deletes them.
  for (int k = 0; k < 2; ++k) {
    const std::string document = page->documentFiles().Items()[static_cast<std::size_t>(k)];
    EXPECT_TRUE(contains(testsupport::visibleText(document), demoOrderNumber(k)));
  }
  EXPECT_EQ(tempEntries().size(), 5u);  // a template, two value documents, two documents
  page->finTraitement();
  EXPECT_TRUE(page.box.messages().empty());
  EXPECT_TRUE(tempEntries().empty());
}

TEST_F(GenerationRun, BatchSavedWithoutAFolderKeepsTheDocumentsInTemp) {
  Page page;
  display(page, true);
  postBatchAnswers(*page, page.surface, {true, "", false});
  runFor(page, orders()[0]);
  page->finTraitement();
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  // The comparison is with the full list, so it shows both that the document stayed and that the
  // template and the values did not.
  EXPECT_EQ(tempEntries(), std::vector<std::string>{fs::path(page->currentDocumentFile()).filename().string()});
}

TEST_F(GenerationRun, BatchPrintSendsEveryDocumentToThePrinter) {
  // Shared with Word, so that the names it recorded can still be read here after the runs.
  auto printer = std::make_shared<RecordingPrinter>();
  Page page(printingOn(printer));
  display(page, true);
  postBatchAnswers(*page, page.surface, {false, "", true});
  for (int k = 0; k < 3; ++k) runFor(page, orders()[static_cast<std::size_t>(k)]);
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  // Counted before finTraitement: each document is printed during its own Start.
  EXPECT_EQ(printer->names.size(), 3u);
}

// Names that would lead out of TEMP, cut a path short at a NUL (".X11-unix"
// then names the entry of TEMP, which would be present for every stamp),
// break a line or pass for an option.
TEST_F(GenerationRun, RefusedIdentifiersAndTypesStayOutOfFileNames) {
  testsupport::writeFile(temp_ / ".X11-unix", "an entry of TEMP");
  // The lengths are given because a plain literal would end at its NUL: ".X11-unix" is 9
  // characters, the NUL and "x" make 11, and "victim" with its NUL makes 7.
  const std::vector<std::string> refused{
      "../evil",  "a/b",       "a\\b",      "..", std::string(".X11-unix\0x", 11), std::string("victim\0", 7),
      "Order\nx", "Order\x1b", "Order\x7f", "-rf"};
  for (const std::string& bad : refused) {
    // Each name is tried in three places, as template identifier, as type and as oid, with good
    // values in the others so that nothing else can cause the refusal.
    Page page;
    display(page);
    page->objectType("Order");
    page->download(bad);
    ASSERT_EQ(page.box.texts(),
              std::vector<std::string>{"Erreur lors du download du document : 0 : \r\nLigne 0\r\nHôte : " + host()})
        << bad;
    // Refused before anything is registered. A download that fails later, on the network, does
    // keep its key.
    EXPECT_EQ(page->templateFiles().Count(), 0);
    EXPECT_EQ(page.container.pointer(), MousePointer::Default);

    // Cleared before each step, so that the comparison with a list of one text also shows that a
    // single box appeared.
    page.box.clear();
    page->oid(orders()[0]);
    page->objectType(bad);
    page->Start();
    EXPECT_EQ(page.box.texts(), std::vector<std::string>{startBox()}) << bad;
    EXPECT_EQ(page->valueFiles().Count(), 0);

    page.box.clear();
    page->objectType("Order");
    // A real template is fetched this time, so the oid is the only thing left for Start to refuse.
    page->download(orderTemplate());
    page->oid(bad);
    page->Start();
    EXPECT_EQ(page.box.texts(), std::vector<std::string>{startBox()}) << "oid " << bad;
    EXPECT_EQ(page->valueFiles().Count(), 0);
  }
  // The template folders made in the last step are gone as well: each page ended with its turn of
  // the loop, without finTraitement.
  EXPECT_EQ(tempEntries(), std::vector<std::string>{".X11-unix"});
}

// No oid is set, so the zeros left by InitProperties are still there when Start runs. It refuses
// before any value file is registered.
TEST_F(GenerationRun, TheAllZeroOidIsNoObject) {
  Page page;
  display(page);
  page->objectType("Order");
  page->download(orderTemplate());
  page->Start();
  EXPECT_EQ(page.box.texts(), std::vector<std::string>{startBox()});
  // The refusal comes after the panel has changed, so the run's label stays on display.
  EXPECT_TRUE(page.surface.state(Element::Label3).visible);
  EXPECT_EQ(page->valueFiles().Count(), 0);
}

TEST_F(GenerationRun, ASecondStartForTheSameOidFailsWithoutADocument) {
  Page page;
  display(page);
  runFor(page, orders()[0]);
  const std::string first = page->currentDocumentFile();
  // Nothing has changed since the first run, so the second meets a key already in the collection.
  // It fails before a new document is registered, and the first document and value file remain the
  // only entries.
  page->Start();
  EXPECT_EQ(page.box.texts(),
            std::vector<std::string>{"erreur dans Start : 457 : This key is already associated with an element of "
                                     "this collectionhôte : " +
                                     host() + "\r\nà la ligne 8"});
  EXPECT_EQ(page->documentFiles().Items(), std::vector<std::string>{first});
  EXPECT_EQ(page->valueFiles().Count(), 1);
}

// Looking up an unknown type leaves an empty entry under it. That entry then counts as registered:
// the later download for the same type fetches nothing, and finTraitement finds no file to delete.
TEST_F(GenerationRun, AStartForATypeNeverDownloadedRegistersItEmptyAndFinTraitementStopsThere) {
  Page page;
  display(page);
  page->oid(orders()[0]);
  page->objectType("Client");
  page->Start();
  EXPECT_EQ(page.box.texts(), std::vector<std::string>{startBox()});
  EXPECT_EQ(page->templateFiles().Keys(), std::vector<std::string>{"Client"});
  page->download("0000000000000002");
  EXPECT_FALSE(fs::exists(tempPath("0000000000000002.doc")));

  page.box.clear();
  page->finTraitement();
  EXPECT_EQ(
      page.box.texts(),
      std::vector<std::string>{"erreur dans finTraitement : 53 : File not foundhôte : " + host() + "\r\nà la ligne 3"});
  EXPECT_TRUE(page->appli);  // not quit after the failure
}

TEST_F(GenerationRun, AFailedTemplateDownloadKeepsTheKeySoStartReportsTheMissingFile) {
  Page page;
  display(page);
  page->host("http://127.0.0.1:1/Corvane-dev");  // nothing listens there
  page->oid(orders()[0]);
  page->objectType("Order");
  page->download(orderTemplate());
  ASSERT_EQ(page.box.messages().size(), 1u);
  const std::string text = page.box.texts()[0];
  // The ends are fixed and the middle is the connection error, so only the ends are compared.
  EXPECT_TRUE(text.starts_with("Erreur lors du download du document : ")) << text;
  EXPECT_TRUE(text.ends_with("\r\nLigne 6\r\nHôte : http://127.0.0.1:1/Corvane-dev")) << text;
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
  // The key is added before the transfer and is not taken back. Start therefore finds the type,
  // but no file behind it, and refuses as it does for a missing template.
  EXPECT_TRUE(page->templateFiles().Exists("Order"));

  page.box.clear();
  page->Start();
  EXPECT_EQ(page.box.texts(),
            std::vector<std::string>{"erreur dans Start : 0 : hôte : http://127.0.0.1:1/Corvane-dev\r\nà la ligne 0"});
}

// The server's explanation is not a template: the download fails naming
// the status, writes nothing, and Start finds no template.
TEST_F(GenerationRun, AnUnknownTemplateIsADownloadFailureNamingTheStatus) {
  Page page;
  display(page);
  page->oid(orders()[0]);
  page->objectType("Order");
  page->download("0000000000009999");
  ASSERT_EQ(page.box.messages().size(), 1u);
  EXPECT_EQ(page.box.texts()[0],
            "Erreur lors du download du document : 404 : The server sent no template "
            "0000000000009999 (the server answered 404 Not Found)\r\nLigne 6\r\nHôte : " +
                host());
  // The path is registered although nothing was written to it.
  EXPECT_FALSE(fs::exists(page->templateFiles().Items()[0]));
  page->Start();
  ASSERT_EQ(page.box.messages().size(), 2u);
  EXPECT_EQ(page.box.texts()[1], startBox());
  page->finTraitement();
  EXPECT_EQ(page.box.messages().size(), 2u) << "a template never written is not missed at the end";
}

// Without encoding, "&" would begin another parameter and "#" would end the query. Letters outside
// ASCII are encoded byte by byte: "é" is two bytes in UTF-8 and gives "%C3%A9".
TEST_F(GenerationRun, TheTemplateIdentifierIsEncodedInTheDownloadUrl) {
  struct Case {
    std::string id, query;
  };
  const Case cases[] = {
      {"0000000000000001", "0000000000000001"}, {"a&b=c", "a%26b%3Dc"}, {"x#y?z w", "x%23y%3Fz%20w"}, {"é", "%C3%A9"}};
  for (const auto& c : cases) {
    Page page;
    display(page);
    page->objectType("T" + c.query);  // a type of its own, so that every case downloads
    page->download(c.id);
    // The address is kept whatever the server answers, so the identifiers need not exist there.
    EXPECT_EQ(page->requestUrl(), host() + "/ValueReader?mid=" + c.query) << c.id;
  }
}

TEST_F(GenerationRun, AServerDownAtTheValueRequestIsReportedAndStartEndsWithoutADocument) {
  Page page;
  display(page);
  page->oid(orders()[0]);
  page->objectType("Order");
  page->download(orderTemplate());
  // The host is changed once the template is on disk, so the value request is the first thing to
  // fail.
  page->host("http://127.0.0.1:1/Corvane-dev");
  // Set by hand, so that the default pointer found below must have been restored by Start.
  page.container.setMousePointer(MousePointer::Hourglass);
  page->Start();
  ASSERT_EQ(page.box.messages().size(), 1u);
  const std::string text = page.box.texts()[0];
  EXPECT_TRUE(text.starts_with("erreur dans docP_xmlGenerated : ")) << text;
  EXPECT_TRUE(text.ends_with("\r\nLigne 4")) << text;
  EXPECT_EQ(page.box.messages()[0].title, "talvero");
  EXPECT_EQ(page.container.pointer(), MousePointer::Default);
  // Both names were already chosen when the request failed, but neither file was written.
  EXPECT_FALSE(fs::exists(page->currentDocumentFile()));
  EXPECT_FALSE(fs::exists(page->currentValueFile()));
}

TEST_F(GenerationRun, AReplyThatIsNotXmlGivesTheMergerNothingToWriteAndTheFailureNamesAnErrorStatus) {
  // The template comes from the demo server through a page that lives only inside this lambda. Its
  // bytes are copied out before that page is destroyed, and its folder with it.
  const std::string templateBytes = [&] {
    Page fetcher;
    display(fetcher);
    fetcher->objectType("Order");
    fetcher->download(orderTemplate());
    return testsupport::readFile(fetcher->templateFiles().Items()[0]);
  }();
  httplib::Server peer;
  peer.Get("/Corvane-dev/ValueReader", [&](const httplib::Request&, httplib::Response& reply) {
    reply.set_content(templateBytes, "application/msword");
  });
  // The handler holds this by reference, so the loop can change the status of the next answer
  // while the same peer keeps running.
  int status = 200;
  peer.Post("/Corvane-dev/ValueReader", [&](const httplib::Request&, httplib::Response& reply) {
    reply.status = status;
    reply.set_content("<html>oops", "text/html");
  });
  int port = peer.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { peer.listen_after_bind(); });
  while (!peer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // The line break right after the bracket matters: with 200 it shows that no status is named, and
  // with 404 the status must stand between the two.
  for (const auto& [answer, ending] :
       {std::pair<int, std::string>{200, "(the value document is empty)\r\n"},
        {404, "(the value document is empty) (the server answered 404 Not Found)\r\n"}}) {
    status = answer;
    Page page;
    display(page);
    page->host("http://127.0.0.1:" + std::to_string(port) + "/Corvane-dev");
    page->oid(orders()[0]);
    page->objectType("Other");
    page->download("0000000000000001");
    page->Start();
    ASSERT_EQ(page.box.messages().size(), 1u);
    const std::string text = page.box.texts()[0];
    EXPECT_TRUE(text.starts_with("Erreur lors de la fusion (")) << text;
    EXPECT_NE(text.find(ending), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(page->currentDocumentFile()));
    // The body that is not XML is not kept either: the value file reads as empty.
    EXPECT_EQ(testsupport::readFile(page->currentValueFile()), "");
  }
  // Only after the last page has finished; join then waits for the listening thread to return.
  peer.stop();
  serving.join();
}

// The reply holds what a parser would change when writing it again: line ends, a comment and two
// spellings of the same character. The file must equal it byte for byte.
TEST_F(GenerationRun, TheValueFileKeepsTheReplysBytes) {
  const std::string reply =
      "<object>\r\n  <!-- as sent -->\r\n  <field name=\"Order:Number\" value=\"A&amp;B "
      "&#233;t&#xE9;\"/>\r\n</object>\r\n";
  testsupport::TempDir dir;
  // A template with a single field, so the document's text depends on that one value of the reply.
  testsupport::writeDocx(dir / "number.docx", testsupport::p("Order $$Order:Number$$"));
  Page page;
  runAgainstPeer(page, reply, testsupport::readFile(dir / "number.docx"));
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  EXPECT_EQ(testsupport::readFile(page->currentValueFile()), reply);
  // The merged text is decoded where the file is not: "&amp;" becomes "&", and "&#233;" and
  // "&#xE9;" both become "é", the bytes C3 A9.
  EXPECT_TRUE(contains(testsupport::visibleText(page->currentDocumentFile()), "Order A&B \xC3\xA9t\xC3\xA9"));
}

TEST_F(GenerationRun, WithTempUnsetTheFilesGoToTmpdir) {
  testsupport::TempDir tmpdir;
  // An empty optional removes the variable altogether. The fixture had set TEMP, and as long as it
  // is there TMPDIR would not be tried.
  tempVariable_.set(std::nullopt);
  ScopedEnvironment tmpdirVariable("TMPDIR", tmpdir.path().string());
  Page page;
  display(page);
  runFor(page, orders()[0]);
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  EXPECT_EQ(fs::path(page->currentDocumentFile()).parent_path(), tmpdir.path());
  // Two levels up, because the template has the control's own folder between it and TMPDIR.
  EXPECT_EQ(fs::path(page->templateFiles().Items()[0]).parent_path().parent_path(), tmpdir.path());
}

TEST_F(GenerationRun, RunsWithinOneStampGetNamesOfTheirOwn) {
  // Takes the first document name in advance, before any run has used it.
  testsupport::writeFile(temp_ / "Order45123,45.doc", "an earlier document");
  // The clock gives the same stamp for each run, so names can differ only by the search for a free
  // one. The comma is the decimal sign used in the names.
  Page page(createWord, StampedNames([] { return RunStamp::of(45123.45); }, ','));
  display(page, true);
  postBatchAnswers(*page, page.surface, {true, "", false});
  for (int k = 0; k < 3; ++k) runFor(page, orders()[static_cast<std::size_t>(k)]);
  ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  // Each kind of file searches for itself in steps of a hundredth. The documents begin at 45123,46
  // because 45123,45 is taken, while the value files find 45123,45 free; one document and its
  // values may thus carry different stamps.
  EXPECT_EQ(page->documentFiles().Items(),
            (std::vector<std::string>{tempPath("Order45123,46.doc"), tempPath("Order45123,47.doc"),
                                      tempPath("Order45123,48.doc")}));
  EXPECT_EQ(page->valueFiles().Items(),
            (std::vector<std::string>{tempPath("object45123,45.xml"), tempPath("object45123,46.xml"),
                                      tempPath("object45123,47.xml")}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(contains(testsupport::visibleText(page->documentFiles().Items()[static_cast<std::size_t>(k)]),
                         demoOrderNumber(k)));
  }
  EXPECT_EQ(testsupport::readFile(temp_ / "Order45123,45.doc"), "an earlier document");
}

// Templates go into the control's own folder: what others put in TEMP
// under a template's name, a file or a link, is neither replaced nor
// written through.
TEST_F(GenerationRun, APlantedFileOrLinkInTempIsNeverReplaced) {
  const fs::path elsewhere = outside_.path();
  testsupport::writeFile(elsewhere / "victim", "precious");
  // The link has the very name the template would have in TEMP, so a download written there would
  // go through it and overwrite the target.
  fs::create_symlink(elsewhere / "victim", temp_ / (orderTemplate() + ".doc"));
  testsupport::writeFile(temp_ / "0000000000000002.doc", "mine");
  Page page;
  display(page);
  // Two types, because a second download for a registered type would fetch nothing and the plain
  // file would not be put to the test.
  for (const char* type : {"Order", "Other"}) {
    page->objectType(type);
    // type is a pointer to characters, so it is compared with a std::string to compare the text
    // and not the addresses.
    page->download(type == std::string("Order") ? orderTemplate() : "0000000000000002");
  }
  EXPECT_TRUE(page.box.messages().size() <= 1u);  // the second id may be unknown to the server
  EXPECT_EQ(testsupport::readFile(elsewhere / "victim"), "precious");
  // The link must still be a link: replacing it by a file would leave the target intact and yet be
  // wrong.
  EXPECT_TRUE(fs::is_symlink(temp_ / (orderTemplate() + ".doc")));
  EXPECT_EQ(testsupport::readFile(temp_ / "0000000000000002.doc"), "mine");
  EXPECT_NE(page->templateFiles().Items()[0], tempPath(orderTemplate() + ".doc"));
}

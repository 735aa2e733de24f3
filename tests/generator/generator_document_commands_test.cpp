// The result panel's commands on the document of a single run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "docx_builder.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"
#include "word/application.h"
#include "word/document.h"
#include "word/print_backend.h"

using namespace generator;
using namespace generator::testing;
namespace fs = std::filesystem;

namespace {

// Jobs finish after a few polls, as a real spooler's do.
class SlowPrinter : public word::PrintBackend {
 public:
  // Each submission restarts the countdown, so the job counts as pending for the next three polls.
  void submit(const std::string& package, const std::string& name) override {
    names.push_back(name);
    packages.push_back(package);
    remainingPolls = 3;
  }
  // The post-decrement returns the value before lowering it: after a submission the polls give 3,
  // 2, 1 and then 0. The counter stays at 0 from there on and never goes negative.
  int pendingJobs() override {
    ++polls;
    return remainingPolls > 0 ? remainingPolls-- : 0;
  }
  std::vector<std::string> names, packages;
  int remainingPolls = 0;
  int polls = 0;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DocumentCommands : public DemoServerTest {
 protected:
  // A finished single run: the result panel is up.
  void generate(Page& page) {
    // The ASSERT macros below return only from this helper, not from the test that called it, so a
    // failed generation is recorded while the calling test carries on.
    page->InitProperties();
    page->Show();
    page->host(host());
    page->oid(orders()[0]);
    page->objectType("Order");
    page->download(orderTemplate());
    page->Start();
    page->finTraitement();
    // The streamed text is evaluated only when the assertion fails, so texts()[0] is not read from
    // an empty list.
    ASSERT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
    ASSERT_TRUE(page.surface.state(Element::Command2).visible);
  }
  // A page whose control never ran: no document.
  static void neverGenerated(Page& page) {
    // finTraitement is called without a Start, which makes the result panel's commands clickable
    // although there is no document. The box is cleared afterwards, so that the messages a test
    // sees come from its own click.
    page->InitProperties();
    page->Show();
    page->finTraitement();
    page.box.clear();
  }
  // Reads the file back through a new Application, so the text comes from what was written to disk
  // and not from a document still open in the control.
  std::string documentText(const std::string& path) {
    word::Application word;
    return word.Documents().Open(path)->Content();
  }
};

// The path handed over must be the very file the control names as its current document; the page
// quits once the viewer has it.
TEST_F(DocumentCommands, OpenHandsTheDocumentToTheWordProcessorThenQuits) {
  Page page;
  generate(page);
  page.click(Element::Command1);
  EXPECT_EQ(page.viewer.opened, std::vector<std::string>{page->currentDocumentFile()});
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

// The failure comes before the viewer is called and before quit is raised, so the page stays open
// with its message.
TEST_F(DocumentCommands, OpenOfADocumentNeverGeneratedIsReportedWithoutQuit) {
  Page page;
  neverGenerated(page);
  page.click(Element::Command1);
  ASSERT_EQ(page.box.texts(),
            std::vector<std::string>{
                "Erreur lors de l'ouverture du document : 5174 : This file could not be found. ()\r\nLigne 2"});
  EXPECT_EQ(page.box.messages()[0].title, "talvero");
  EXPECT_TRUE(page.viewer.opened.empty());
  EXPECT_EQ(page.quits, 0);
}

// Queues the path that the save dialog will return, then checks both the options the dialog was
// shown with and the content of the saved file.
TEST_F(DocumentCommands, SaveWritesTheDocumentWhereTheUserChoseThenQuits) {
  Page page;
  generate(page);
  const std::string chosen = (outside_.path() / "Commande.doc").string();
  page.saveDialog.paths = {chosen};
  page.click(Element::Command2);
  ASSERT_EQ(page.saveDialog.shown.size(), 1u);
  const SaveDialogOptions& options = page.saveDialog.shown[0];
  // With CancelError the dialog reports a cancel as an error, which is how the command can tell it
  // from a chosen path.
  EXPECT_TRUE(options.CancelError);
  EXPECT_EQ(options.FileName, "*.doc");
  EXPECT_EQ(options.Filter, "Document Word|*.doc");
  EXPECT_EQ(options.Flags, 40964);
  // Looking for the order's number proves that the merged document was saved, which the mere
  // existence of the file would not.
  EXPECT_TRUE(contains(documentText(chosen), demoOrderNumber(0)));
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

TEST_F(DocumentCommands, CancelledSaveWritesNothingShowsNothingAndStillQuits) {
  Page page;
  generate(page);
  // Taken after the generation, whose own files are already there, so any difference would come
  // from the cancelled save.
  const auto before = tempEntries();
  page.click(Element::Command2);  // nothing queued: the user cancels
  EXPECT_EQ(page.saveDialog.shown.size(), 1u);
  EXPECT_EQ(tempEntries(), before);
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

TEST_F(DocumentCommands, FailedSaveShowsNothingAndStillQuits) {
  Page page;
  generate(page);
  // The parent folder is missing, so the save itself fails. The command neither creates that
  // folder nor shows the error, and it quits just as after a cancel.
  page.saveDialog.paths = {(outside_.path() / "no-such-folder" / "x.doc").string()};
  page.click(Element::Command2);
  EXPECT_FALSE(fs::exists(outside_.path() / "no-such-folder"));
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

// The missing document is noticed before the user is asked for a path. Only the start and the end
// of the message are compared, which leaves the description between them free.
TEST_F(DocumentCommands, SaveOfADocumentNeverGeneratedIsReportedBeforeAnyDialog) {
  Page page;
  neverGenerated(page);
  page.click(Element::Command2);
  EXPECT_TRUE(page.saveDialog.shown.empty());
  ASSERT_EQ(page.box.messages().size(), 1u);
  EXPECT_TRUE(page.box.texts()[0].starts_with("Erreur lors de l'enregistrement du document : 5174 : "))
      << page.box.texts()[0];
  EXPECT_TRUE(page.box.texts()[0].ends_with("\r\nLigne 2"));
  EXPECT_EQ(page.quits, 0);
}

// The printer reaches the control through the Word factory given to Page, and the test keeps a
// shared pointer to it so that it can inspect the jobs afterwards.
TEST_F(DocumentCommands, PrintAsksForThePrinterPrintsAndWaitsForTheSpoolerThenQuits) {
  auto printer = std::make_shared<SlowPrinter>();
  Page page(printingOn(printer));
  generate(page);
  page.click(Element::Command3);
  EXPECT_EQ(page.printerDialog.shown, std::vector<bool>{true}) << "the printer chosen becomes the default";
  ASSERT_EQ(printer->names.size(), 1u);
  EXPECT_EQ(printer->names[0], fs::path(page->currentDocumentFile()).filename().string());
  // Submitting sets the counter to 3, so a command that returned without polling would leave 3
  // here.
  EXPECT_EQ(printer->remainingPolls, 0) << "the command waits until the spooler has nothing left";
  EXPECT_EQ(page.quits, 1);
  EXPECT_TRUE(page.box.messages().empty());
}

TEST_F(DocumentCommands, PrintOfADocumentNeverGeneratedIsReportedWithoutQuit) {
  Page page;
  neverGenerated(page);
  page.click(Element::Command3);
  ASSERT_EQ(page.box.messages().size(), 1u);
  EXPECT_TRUE(page.box.texts()[0].starts_with("Erreur lors de l'impression du document : 5174 : "));
  // The step number is 3 here, where opening and saving report 2 for the same missing document.
  EXPECT_TRUE(page.box.texts()[0].ends_with("\r\nLigne 3"));
  EXPECT_EQ(page.quits, 0);
}

// One control runs twice before the panel is used. The text must hold the number of order 1, so a
// command still tied to the first run's document would fail here.
TEST_F(DocumentCommands, CommandsActOnTheLastRunsDocument) {
  Page page;
  page->InitProperties();
  page->Show();
  page->host(host());
  page->objectType("Order");
  for (int k = 0; k < 2; ++k) {
    page->oid(orders()[static_cast<std::size_t>(k)]);
    page->download(orderTemplate());
    page->Start();
  }
  page->finTraitement();
  page.click(Element::Command1);
  ASSERT_EQ(page.viewer.opened.size(), 1u);
  EXPECT_TRUE(contains(documentText(page.viewer.opened[0]), demoOrderNumber(1)));
}

}  // namespace

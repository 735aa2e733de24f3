// Batch printing ("Impression massive") through the printer dialog, on a real
// CUPS server of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_output.h"
#include "docx_builder.h"
#include "generator/batch_answers.h"
#include "generator/printer_dialog.h"
#include "generator_control_fixture.h"
#include "generator_server_fixture.h"
#include "private_cups.h"
#include "server/demo_database.h"
#include "server/value_server.h"
#include "word/application.h"
#include "word/cups_printer.h"
#include "word/cups_printers.h"

using namespace generator;
using namespace generator::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Size of the demo database. printBatch indexes the list of that many order ids, so its count must
// not exceed it.
constexpr int kOrders = 5;

// Members are built in declaration order: data_ comes before db_, whose path lies inside it, and
// temp_ before tempVariable_. server_ follows both folders and cups_, so it is destroyed before
// them.
class BatchPrinting : public ::testing::Test {
 protected:
  BatchPrinting() : db_((data_ / "demo.db").string()) {
    // The private server is put in place before the queues are added and before a dialog or a
    // CupsPrinter is used.
    cups_.useInThisProcess();
    cups_.addPdfPrinter("accounts");
    cups_.addPdfPrinter("office");
    valueserver::initDemo(db_, kOrders);
    valueserver::ServerOptions options;
    // Port 0 lets the system choose a free port; printBatch gets the resulting address from url().
    options.port = 0;
    options.database = db_;
    server_ = std::make_unique<valueserver::ValueServer>(options);
    server_->start();
  }

  // The dialog's answer; the names it listed are kept.
  PrinterChoiceDialog dialog(std::optional<std::string> answer) {
    // The answer is captured by value because the lambda outlives this call, while listed_ is
    // reached through the fixture. An empty answer stands for a cancelled dialog.
    return PrinterChoiceDialog(printers_, [this, answer](const std::vector<word::PrinterInfo>& printers) {
      for (const word::PrinterInfo& printer : printers) listed_.push_back(printer.name);
      return answer;
    });
  }

  // A batch over the first `count` orders, "Impression massive" checked.
  void printBatch(PrinterDialog& printerDialog, int count) {
    Page page(
        [] {
          // A Word that prints through CUPS, so that the jobs can be counted on the private
          // server.
          auto word = createWord();
          word->setPrintBackend(std::make_shared<word::CupsPrinter>());
          return word;
        },
        StampedNames(), &printerDialog);
    page->InitProperties();
    page->Show();
    page->host(server_->url());
    page->batchProcess(true);
    // No saving, no folder, printing on. The answers are given before the first Start, so they
    // hold for the whole batch.
    postBatchAnswers(*page, page.surface, {false, "", true});
    const std::vector<std::string> orders = valueserver::demoOrderIds(kOrders);
    for (int k = 0; k < count; ++k) {
      page->oid(orders[static_cast<std::size_t>(k)]);
      page->objectType("Order");
      page->download(valueserver::kDemoOrderTemplate);
      page->Start();
    }
    page->finTraitement();
    EXPECT_TRUE(page.box.messages().empty()) << page.box.texts()[0];
  }

  testsupport::PrivateCups cups_;
  testsupport::TempDir data_, temp_;
  ScopedEnvironment tempVariable_{"TEMP", temp_.path().string()};
  std::string db_;
  std::unique_ptr<valueserver::ValueServer> server_;
  word::CupsPrinters printers_;
  std::vector<std::string> listed_;
};

TEST_F(BatchPrinting, EveryDocumentIsPrintedOnThePrinterChosenWhichBecomesTheDefault) {
  PrinterChoiceDialog choice = dialog("office");
  printBatch(choice, kOrders);
  // Five documents but one list of two names: the dialog asked once for the batch, not once per
  // document.
  EXPECT_THAT(listed_, ElementsAre("accounts", "office"));
  EXPECT_EQ(cups_.lpoptionsDefault(), "office");
  EXPECT_TRUE(cups_.activeJobs().empty());
  EXPECT_TRUE(cups_.jobsOn("accounts").empty());
  ASSERT_EQ(cups_.jobsOn("office").size(), static_cast<std::size_t>(kOrders));
  // Each document was printed before the next was made: job k+1 is order k's.
  for (int k = 0; k < kOrders; ++k) {
    // Job numbers start at 1 on the new server, hence k + 1 for order k.
    EXPECT_THAT(testsupport::pdfText(cups_.pdfOf(k + 1)), HasSubstr(demoOrderNumber(k))) << k;
  }
}

TEST_F(BatchPrinting, CancellingTheDialogKeepsTheDefaultPrinter) {
  cups_.setUserDefault("accounts");
  PrinterChoiceDialog cancelled = dialog(std::nullopt);
  printBatch(cancelled, 1);
  // The two names show that the dialog did open; the document then goes to the default printer
  // instead of being dropped.
  EXPECT_EQ(listed_.size(), 2u);
  EXPECT_EQ(cups_.lpoptionsDefault(), "accounts");
  EXPECT_EQ(cups_.jobsOn("accounts").size(), 1u);
}

}  // namespace

namespace {

TEST(PrinterDialogWithoutServer, CheckingImpressionMassiveReportsTheMissingServer) {
  ScopedEnvironment server("CUPS_SERVER", "127.0.0.1:1");
  word::CupsPrinters printers;
  PrinterChoiceDialog dialog(printers, [](const auto&) { return std::optional<std::string>("office"); });
  Page page(createWord, StampedNames(), &dialog);
  page->InitProperties();
  page->Show();
  // This page is not in batch mode, so the box is enabled and shown by hand before the click.
  page.surface.setEnabled(Element::Check2, true);
  page.surface.setVisible(Element::Check2, true);
  page.click(Element::Check2);
  ASSERT_EQ(page.box.texts().size(), 1u);
  // Only the two ends are compared, because the text between them is the reason given for the
  // failed connection.
  EXPECT_THAT(page.box.texts()[0], ::testing::StartsWith("erreur dans check2_click 4198 : Command failed (no print "
                                                         "server answers at 127.0.0.1:1: "));
  EXPECT_THAT(page.box.texts()[0], ::testing::EndsWith(").\r\nà la ligne 2"));
}

}  // namespace
